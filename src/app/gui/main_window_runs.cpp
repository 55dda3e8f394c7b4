// The main window's side of the mail runs: the busy look, the status panels, the activity
// window, hints, the tray animation, the new-mail sound and alert.
#include "app/gui/main_window.h"

#include "app/gui/tray_icon.h"
#include "app/start_up.h"
#include "ui/gui/notice_window.h"
#include "ui/new_mail_sound.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

namespace kiv {

// Without an attached StartUp the data root is the system's temporary folder, so PlaySound can
// still look for the program's own sound before Attach is called.
QString TFrmMain::DataRoot() const
{
    return startUp_ ? startUp_->paths().root : QDir::tempPath();
}

// The Check button and the Cancel button take turns in the tool bar, one visible and enabled while
// the other is hidden, and the menu's check and cancel commands follow the same flag; leaving the
// busy look also empties the progress bar.
void TFrmMain::SetBusyLook(bool busy)
{
    busyLook_ = busy;
    checkButton_->setEnabled(!busy);
    checkButton_->setVisible(!busy);
    cancelButton_->setEnabled(busy);
    cancelButton_->setVisible(busy);
    action(MainCommand::CheckMail)->setEnabled(!busy);
    action(MainCommand::Cancel)->setEnabled(busy);
    action(MainCommand::CancelOperation)->setEnabled(busy);
    progress_->setTextVisible(busy);
    if (!busy)
        progress_->setValue(0);
}

void TFrmMain::SetStatusText(const QString& text)
{
    statusText_->setText(text);
}

void TFrmMain::SetRunProgress(int percent, bool showText)
{
    // Out-of-range percentages are held to the bar's scale: 130 shows as 100 and -5 as 0.
    progress_->setValue(std::clamp(percent, 0, 100));
    progress_->setTextVisible(showText);
}

void TFrmMain::SetTaskStatus(const QString& text)
{
    taskStatus_->setText(text);
}

bool TFrmMain::ActivityWindowVisible() const
{
    // The QPointer turns null once the activity window is destroyed, so this and
    // ShowActivityWindow skip a window that is gone or was never set.
    return activityWindow_ && activityWindow_->isVisible();
}

void TFrmMain::ShowActivityWindow(bool show)
{
    if (!activityWindow_)
        return;
    activityWindow_->setVisible(show);
    if (show)
        activityWindow_->raise();
}

void TFrmMain::ShowLogPage()
{
    if (showLogPage_)
        showLogPage_();
}

void TFrmMain::ShowHint(const QString& text)
{
    // Only one hint shows at a time: the last one is hidden before the new one opens at the mouse
    // pointer.
    HideHint();
    hint_ = ShowNotice(this, QCursor::pos(), text, NoticeKind::Info);
}

void TFrmMain::SetTrayAnimation(TrayAnimation animation)
{
    tray_->SetAnimation(animation);
}

// An empty name plays the program's own sound; a named file that is missing plays nothing.
void TFrmMain::PlaySound(const QString& file)
{
    const QString played = file.isEmpty() ? NewMailSoundFile(DataRoot()) : file;
    if (QFileInfo(played).isFile())
        playSound_(played);
}

void TFrmMain::ShowNewMailAlert()
{
    // A second alert while the first is still open only raises it; because the box deletes itself
    // on close, the QPointer then clears and the next new mail builds a fresh box.
    if (newMailAlert_) {
        newMailAlert_->raise();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("KivMail"), QStringLiteral("You have new mail!"),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("NewMailAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    newMailAlert_ = box;
}

void TFrmMain::ClearNewMailTags()
{
    // The tags live in the mailbox tree, which takes them away on this signal.
    Q_EMIT newMailTagsCleared();
}

}  // namespace kiv
