#pragma once

#include "automation/gui/escape_watch.h"
#include "automation/script_host.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace kiv {

// What a script asks of the desktop, answered by the program's windows and Qt's services.
// The work that belongs to other windows comes through the seams below, which whoever
// creates the host fills; a seam left empty does nothing.
class DesktopScriptHost : public ScriptHost {
public:
    // `window` is the parent of the boxes; `soundFolder` receives the program's own sound
    // as a file when a script plays it.
    DesktopScriptHost(QWidget* window, QString soundFolder);

    std::function<void(int line, int total)> progress;
    std::function<void(const QString& text)> showStatus;
    std::function<void()> refreshMailboxes;
    std::function<void(const TmsMessage&)> printMessage;
    std::function<void(const TmsMessage&)> editMessage;
    std::function<void(const QString& password)> setEncryptionPassword;
    std::function<void(int level, const QString& html)> log;
    std::function<void()> dialUp;
    std::function<void()> hangUp;
    // Plays a sound file without waiting; the desktop's player unless set.
    std::function<void(const QString& file)> playSoundFile;

    // The Cancel button of the script window: the run stops after its current line.
    void Cancel() { cancelled_ = true; }

    bool ProcessEvents() override;
    void Progress(int line, int total) override;
    void ShowStatus(const QString& text) override;
    void MessageBox(const QString& text, bool error) override;
    std::optional<QString> InputBox(const QString& prompt, const QStringList& entries, const QString& text,
                                    int selected) override;
    void CopyToClipboard(const QString& text) override;
    QString ClipboardText() override;
    void Open(const QString& program, const QStringList& arguments, const QString& folder) override;
    void RunAndWait(const QString& program, const QStringList& arguments, const QString& folder) override;
    void Beep() override;
    void PlaySound(const QString& path) override;
    void RefreshMailboxes() override;
    void PrintMessage(const TmsMessage& message) override;
    void EditMessage(const TmsMessage& message) override;
    void SetEncryptionPassword(const QString& password) override;
    void Log(int level, const QString& html) override;
    void DialUp() override;
    void HangUp() override;

private:
    QPointer<QWidget> window_;
    QString soundFolder_;
    EscapeWatch escape_;
    bool cancelled_ = false;
};

}  // namespace kiv
