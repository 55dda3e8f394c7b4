#pragma once

#include <QString>
#include <optional>

namespace kiv {

class IniFile;
struct Settings;

// The answer to the default mail program question.
struct MailerAnswer {
    bool makeDefault = false;
    bool doNotAskAgain = false;
};

// What start-up and shutdown ask of the windows and of the subsystems that own them. The
// main window implements it. Calls that belong to a subsystem not present yet do nothing
// here, so the order of start-up and shutdown stays the same as those subsystems arrive.
class StartUpHost {
public:
    virtual ~StartUpHost() = default;

    // Creation of the main window's parts and the other windows.
    virtual void CreateDocks() {}
    virtual void CreateWindow(const QString& name) { (void)name; }
    virtual void SetBusy(bool busy) { (void)busy; }

    // Loading.
    // Applies the settings to windows, menus and timers; window places come from `ini`.
    virtual void ApplySettings(const Settings& settings, const IniFile& ini) = 0;
    virtual void LoadFilters() {}
    virtual std::optional<QString> AskPrivacyPassword() = 0;   // nothing when cancelled
    virtual void DecryptAccounts(const QString& password) { (void)password; }
    virtual void InitAccounts() {}
    virtual void InitTemplates() {}
    virtual void InitColumns() {}
    virtual void RunWizard() {}
    virtual void InitMailboxes() {}
    virtual MailerAnswer AskDefaultMailer() = 0;
    virtual void ShowError(const QString& text) = 0;
    virtual void DockWindows(const Settings& settings) { (void)settings; }
    virtual void LoadColumnLayout(const IniFile& ini) { (void)ini; }
    virtual void LoadAddressBook() {}
    virtual void InitUserButtons() {}
    virtual void OpenMailbox(const QString& name) { (void)name; }
    virtual void ShowAuxWindows(const Settings& settings) { (void)settings; }
    virtual void RevealCurrentMailbox() {}
    virtual void ShowMainWindow() = 0;
    virtual void ShowGuide() {}
    virtual void ShowLastMessage() {}

    // Command-line work and the hand-over from a second copy. StartCheck and SendQueued
    // tell whether a run was started; a run that was not started counts as ended.
    virtual void OpenMessageWindow(const QString& mailto) { (void)mailto; }
    virtual void ShowMessageWindow() {}
    virtual bool StartCheck() { return false; }
    virtual bool SendQueued(bool automatic) { (void)automatic; return false; }
    virtual void RunScriptFile(const QString& path) { (void)path; }
    virtual void ActivateMainWindow() {}
    // Closes the main window once the current work is done (never at once).
    virtual void CloseMainWindow() = 0;

    // Shutdown.
    virtual void HideHint() {}
    virtual bool HasSystemTray() const = 0;
    virtual void HideApplication() {}
    virtual bool CloseMessageWindows() { return true; }
    virtual void CancelRuns() {}
    virtual void ShowShuttingDown() {}
    virtual void StoreLayout(Settings& settings) { (void)settings; }  // window state into settings
    virtual void SaveWindowLayout(IniFile& ini) { (void)ini; }
    virtual void CloseAuxWindows() {}
    virtual void EmptyTrash() {}
    virtual void RunBackupWhenDue() {}
    virtual void SaveInfo() {}
    virtual void SaveColumnLayout(IniFile& ini) { (void)ini; }
    virtual void EncryptAccounts(const QString& password) { (void)password; }
    virtual void EndProgram() = 0;
};

}  // namespace kiv
