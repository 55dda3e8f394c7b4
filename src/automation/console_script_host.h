#pragma once

#include "automation/script_host.h"

#include <QTextStream>

namespace kiv {

// The desktop of a script run from the command line: message boxes are printed, input boxes
// read one line (the end of the input cancels the run), the clipboard lives in memory and
// programs start with their argument lists. What needs a window (printing, the composer,
// the encryption password) is refused with a line on the error stream; there is no sound.
class ConsoleScriptHost : public ScriptHost {
public:
    // On the process's standard input, output and error.
    ConsoleScriptHost();

    bool ProcessEvents() override;
    void Progress(int line, int total) override;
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
    void Unsupported(const char* what);

    QTextStream in_;
    QTextStream out_;
    QTextStream err_;
    QString clipboard_;
};

}  // namespace kiv
