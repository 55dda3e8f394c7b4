/*
 * Answers a script's requests to the desktop. Boxes, the clipboard, starting programs and sounds
 * are handled here with Qt, and the other requests go to the seams the creator filled, where an
 * empty seam does nothing. ProcessEvents is where the engine lets the windows run and learns
 * whether Escape or the Cancel button asks it to stop.
 */
#include "automation/gui/desktop_script_host.h"

#include "automation/gui/frm_input.h"
#include "platform/sound_player.h"
#include "ui/new_mail_sound.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kiv {

namespace {

// How often window events run while a started program is waited for.
constexpr int kEventIntervalMs = 15;

// Checking the std::function first avoids std::bad_function_call when a seam was not filled.
template <typename Seam, typename... Args>
void Call(const Seam& seam, const Args&... args)
{
    if (seam)
        seam(args...);
}

// A program the script can start (a program file, or the name of one on the search path), as
// against a document or address to open.
bool IsProgram(const QString& program, const QString& folder)
{
    // A relative name is looked up in `folder`. An existing entry counts only when it is an
    // executable regular file, so an existing "notes.txt" is opened as a document. Otherwise only
    // a bare name found on the search path counts.
    const QFileInfo file(QDir(folder).absoluteFilePath(program));
    if (file.exists())
        return file.isFile() && file.isExecutable();
    return !program.contains(u'/') && !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

DesktopScriptHost::DesktopScriptHost(QWidget* window, QString soundFolder)
    : window_(window), soundFolder_(std::move(soundFolder))
{
    playSoundFile = [](const QString& file) { SoundPlayer().Play(file); };
}

// The engine calls this at its own pace, so every call lets the waiting events run.
bool DesktopScriptHost::ProcessEvents()
{
    QCoreApplication::processEvents();
    // The escape check runs on every call, before the cancel flag is looked at.
    const bool escape = escape_.TakePressed();
    // std::exchange clears the cancel flag as it reports it, so one Cancel stops only the current
    // run.
    return escape || std::exchange(cancelled_, false);
}

void DesktopScriptHost::Progress(int line, int total) { Call(progress, line, total); }

void DesktopScriptHost::ShowStatus(const QString& text) { Call(showStatus, text); }

void DesktopScriptHost::MessageBox(const QString& text, bool error)
{
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information,
                    error ? QStringLiteral("Error") : QStringLiteral("Information"), text, QMessageBox::Ok, window_);
    // Plain text keeps script text from being read as rich text markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> DesktopScriptHost::InputBox(const QString& prompt, const QStringList& entries,
                                                   const QString& text, int selected)
{
    return TFrmInput::Ask(prompt, entries, text, selected, window_);
}

void DesktopScriptHost::CopyToClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QString DesktopScriptHost::ClipboardText() { return QGuiApplication::clipboard()->text(); }

void DesktopScriptHost::Open(const QString& program, const QStringList& arguments, const QString& folder)
{
    // With arguments, the program is always started as a process. Without them, anything that is
    // not a program (a document, a web address) is handed to the desktop as a URL resolved against
    // `folder`.
    if (arguments.isEmpty() && !IsProgram(program, folder))
        QDesktopServices::openUrl(QUrl::fromUserInput(program, folder, QUrl::AssumeLocalFile));
    else
        QProcess::startDetached(program, arguments, folder);
}

// The run holds until the program ends; window events go on meanwhile, so the program
// keeps drawing itself.
void DesktopScriptHost::RunAndWait(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // The child's output goes straight to this process's own output instead of pipes that nobody
    // reads.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // A program that fails to start ends the wait at once, without an error.
    if (!process.waitForStarted())
        return;
    // The wait runs in 15 ms slices, with window events processed between them.
    while (!process.waitForFinished(kEventIntervalMs))
        QCoreApplication::processEvents();
}

void DesktopScriptHost::Beep() { QApplication::beep(); }

void DesktopScriptHost::PlaySound(const QString& path)
{
    // An empty path means the program's own new-mail sound, written into the sound folder. If that
    // gives no file, nothing plays.
    const QString file = path.isEmpty() ? NewMailSoundFile(soundFolder_) : path;
    if (!file.isEmpty())
        Call(playSoundFile, file);
}

void DesktopScriptHost::RefreshMailboxes() { Call(refreshMailboxes); }

void DesktopScriptHost::PrintMessage(const TmsMessage& message) { Call(printMessage, message); }

void DesktopScriptHost::EditMessage(const TmsMessage& message) { Call(editMessage, message); }

void DesktopScriptHost::SetEncryptionPassword(const QString& password)
{
    Call(setEncryptionPassword, password);
}

void DesktopScriptHost::Log(int level, const QString& html) { Call(log, level, html); }

void DesktopScriptHost::DialUp() { Call(dialUp); }

void DesktopScriptHost::HangUp() { Call(hangUp); }

}  // namespace kiv
