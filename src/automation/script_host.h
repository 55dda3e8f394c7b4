#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kiv {

class TmsMessage;

// What a running script asks of the desktop. The program answers with windows and Qt
// services; the command-line tool answers on the console; tests record the calls.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Lets waiting window events run. True when the user asked to stop the run (Escape,
    // the Cancel button) since the last call.
    virtual bool ProcessEvents() = 0;
    // Shows where the run is: line `line` of `total`.
    virtual void Progress(int line, int total) = 0;
    // The status line of the program while a run goes on ("Press ESC to abort script t...");
    // an empty text clears it. Hosts without a status line ignore it.
    virtual void ShowStatus(const QString& text) { (void)text; }

    // Plain text only, never markup. `error` picks the error kind of box.
    virtual void MessageBox(const QString& text, bool error) = 0;
    // The input window: the prompt, the entries offered, the text shown at first and the
    // entry selected at first (-1: none). Nothing when the user cancelled the script.
    virtual std::optional<QString> InputBox(const QString& prompt, const QStringList& entries,
                                            const QString& text, int selected) = 0;

    virtual void CopyToClipboard(const QString& text) = 0;
    virtual QString ClipboardText() = 0;

    // `arguments` are already split; nothing goes through a shell. `folder` is the
    // working folder of the started process alone.
    virtual void Open(const QString& program, const QStringList& arguments, const QString& folder) = 0;
    virtual void RunAndWait(const QString& program, const QStringList& arguments, const QString& folder) = 0;

    virtual void Beep() = 0;
    // An empty path plays the program's own new-mail sound.
    virtual void PlaySound(const QString& path) = 0;

    virtual void RefreshMailboxes() = 0;
    virtual void PrintMessage(const TmsMessage& message) = 0;
    // Opens a composer filled from the message; the run goes on at once.
    virtual void EditMessage(const TmsMessage& message) = 0;
    virtual void SetEncryptionPassword(const QString& password) = 0;

    // The activity log (level 0 clears the error look, 1 is a note, 2 an error) and the
    // dial-up link around a send.
    virtual void Log(int level, const QString& html) = 0;
    virtual void DialUp() = 0;
    virtual void HangUp() = 0;
};

}  // namespace kiv
