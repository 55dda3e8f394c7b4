/*
 * Implements the mail store's UI callbacks on top of Qt dialogs: the password question, the
 * attachment question, error boxes and a progress dialog. Work on the UI thread calls ShowProgress
 * repeatedly. The first call after an idle period starts timing, and later calls create and show
 * the dialog once kShowAfterMs has passed. While the dialog is up, each call also updates it and
 * processes events so that Stop can be clicked. A piece of work ends when done reaches total, when
 * Stop is pressed, or when a zero-delay timer fires outside a report, which means control has gone
 * back to the event loop.
 */
#include "ui/gui/progress_window.h"

#include "common/gui/password_dialog.h"
#include "ui/gui/message_boxes.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kiv {
namespace {

// The bar always runs from 0 to 1000 and values are scaled into that range, so a qint64 total
// never has to fit into the bar's int range.
constexpr int kBarSteps = 1000;

std::function<qint64()> SteadyClock()
{
    // The lambda holds the shared_ptr, so the timer lives as long as the clock function does.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

}  // namespace

// A clock the caller supplies is used as it is; an empty function is replaced by an elapsed timer
// started here.
ProgressWindow::ProgressWindow(QWidget* parent, std::function<qint64()> clock)
    : parent_(parent), clock_(clock ? std::move(clock) : SteadyClock()), idle_(new QTimer)
{
    // The work runs on this thread, so the timer fires only between reports (inside our own
    // event processing, which is skipped) or once the work has returned to the event loop.
    idle_->setSingleShot(true);
    idle_->setInterval(0);
    // A timeout during a report can only come from our own processEvents call. Restarting the
    // timer defers the check until the report has returned.
    QObject::connect(idle_, &QTimer::timeout, [this] {
        if (inReport_)
            idle_->start();
        else
            EndWork();
    });
}

ProgressWindow::~ProgressWindow()
{
    // dialog_ is a QPointer, so it reads as null if the parent has already deleted the dialog, and
    // deleting null does nothing.
    delete idle_;
    delete dialog_;
}

std::optional<QString> ProgressWindow::AskPassword(const QString& caption)
{
    return AskPasswordDialog(parent_, caption);
}

StoreUi::AttachmentAnswer ProgressWindow::AskDeleteAttachment(const QString& fileName)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("KivMail"),
                    QStringLiteral("This message contains attached file:\n%1\nDelete the file as well (no undo)?")
                        .arg(fileName),
                    QMessageBox::NoButton, parent_);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    // Closing the box counts as Always No as well, because any click other than Yes or No falls
    // through to AlwaysNo below.
    box.addButton(QStringLiteral("&Always No"), QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.exec();
    if (box.clickedButton() == yes)
        return AttachmentAnswer::Yes;
    return box.clickedButton() == no ? AttachmentAnswer::No : AttachmentAnswer::AlwaysNo;
}

void ProgressWindow::ShowError(const QString& text)
{
    ShowErrorBox(parent_, text);
}

bool ProgressWindow::ShowProgress(const QString& text, qint64 done, qint64 total)
{
    // working_ stays true across reports until EndWork, so only the first report of a piece of
    // work resets the start time.
    if (!working_)
        BeginWork();
    if (!dialog_ || !dialog_->isVisible()) {
        // Example with start time 0: a report at 300 ms shows nothing, and a report at 520 ms
        // creates and shows the dialog. After EndWork hides it, the next piece of work waits out
        // its own half second before the dialog shows again.
        if (clock_() - startedAt_ >= kShowAfterMs) {
            MakeDialog();
            dialog_->show();
        }
    }
    if (dialog_ && dialog_->isVisible())
        Update(text, done, total);
    // Events are handled only while the window shows, so that the Stop button works; the
    // window is modal then, so the user starts no other work meanwhile. Before that the work
    // runs on undisturbed.
    if (dialog_ && dialog_->isVisible()) {
        inReport_ = true;
        QCoreApplication::processEvents();
        inReport_ = false;
    }
    // stopped_ is read after processEvents, so a Stop clicked during this very report ends the
    // work now.
    const bool goOn = !stopped_;
    // If the work returns to the event loop without another report, the restarted zero-delay timer
    // fires and hides the dialog.
    if (!goOn || done >= total)
        EndWork();
    else
        idle_->start();
    return goOn;
}

void ProgressWindow::BeginWork()
{
    working_ = true;
    // Clearing stopped_ here keeps an earlier Stop from cancelling the next piece of work.
    stopped_ = false;
    startedAt_ = clock_();
}

void ProgressWindow::EndWork()
{
    working_ = false;
    idle_->stop();
    if (dialog_)
        dialog_->hide();
}

void ProgressWindow::MakeDialog()
{
    if (dialog_)
        return;
    dialog_ = new QDialog(parent_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog_->setObjectName(QStringLiteral("ProgressWindow"));
    dialog_->setWindowTitle(QStringLiteral("KivMail"));
    dialog_->setMinimumWidth(360);
    dialog_->setWindowModality(Qt::ApplicationModal);
    // Rejecting the dialog, for example with Escape, counts as Stop just as the button does.
    QObject::connect(dialog_, &QDialog::rejected, [this] { stopped_ = true; });
    label_ = new QLabel(dialog_);
    bar_ = new QProgressBar(dialog_);
    bar_->setRange(0, kBarSteps);
    auto* stop = new QPushButton(QStringLiteral("Stop"), dialog_);
    stop->setObjectName(QStringLiteral("Stop"));
    QObject::connect(stop, &QPushButton::clicked, [this] { stopped_ = true; });
    auto* layout = new QVBoxLayout(dialog_);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
}

void ProgressWindow::Update(const QString& text, qint64 done, qint64 total)
{
    label_->setText(text);
    // Raising the upper limit to at least 1 keeps the clamp range valid when total is 0 or
    // negative. Examples: done 250 of 1000 gives 250 steps, done 1500 of 1000 gives 1000, and
    // total 0 gives 0.
    const qint64 clamped = std::clamp<qint64>(done, 0, std::max<qint64>(total, 1));
    bar_->setValue(total > 0 ? static_cast<int>(clamped * kBarSteps / total) : 0);
}

}  // namespace kiv
