#pragma once

#include <QString>

namespace kiv {

// What the mail runs and the online state ask of the main window. The main window
// implements it; tests record the calls.
class RunWindow {
public:
    virtual ~RunWindow() = default;

    // The busy look of a running check or send: check button and "Check for &New Mail"
    // disabled, "&Cancel", "Cancel &Operation" and the cancel button enabled (and back).
    virtual void SetBusyLook(bool busy) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // The status bar's progress bar: the run's overall percent; its text shown or not.
    virtual void SetRunProgress(int percent, bool showText) = 0;
    // The fourth status panel: the status of the only running task, or empty.
    virtual void SetTaskStatus(const QString& text) = 0;

    virtual bool ActivityWindowVisible() const = 0;
    virtual void ShowActivityWindow(bool show) = 0;
    virtual void ShowLogPage() = 0;  // the activity window's " Message Log " page
    virtual void ShowHint(const QString& text) = 0;  // the small notice near the pointer

    enum class TrayAnimation { None, CheckMail, SendMail, NewMail };
    virtual void SetTrayAnimation(TrayAnimation animation) = 0;
    // Plays a sound file without waiting; an empty name plays the built-in sound.
    virtual void PlaySound(const QString& file) = 0;
    virtual void ShowNewMailAlert() = 0;  // "You have new mail!", never blocking the caller
    virtual void ClearNewMailTags() = 0;  // the mailbox tree's new-mail highlights
    virtual void CloseMainWindow() = 0;   // once the current work is done
};

}  // namespace kiv
