#pragma once

#include "transfer/send_settings.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QMenu;
class QNetworkAccessManager;

namespace kiv {

class CheckRunner;
struct FilterOffer;
class Composers;
class MailRuns;
class ProgramScripts;
class QueuedSendRun;
class ScriptsWindowJoin;
class StartUp;
class TFrmErrors;
class TFrmIndex;
class TFrmMailboxes;
class TFrmMain;
class TFrmMsg;
class TfrmSettings;
class UserButtons;

// The windows and runs around the main window, made once at start and joined to it: the
// mailbox tree, the message list and view, the activity window with the mail runs (checking
// and sending), and the accounts windows. Each part stays ignorant of the others; the joins
// live here.
class ProgramParts : public QObject {
    Q_OBJECT
public:
    ProgramParts(TFrmMain& window, StartUp& startUp);
    ~ProgramParts() override;

    MailRuns& runs() { return *runs_; }
    ProgramScripts& scripts() { return *scripts_; }
    ScriptsWindowJoin& scriptsWindow() { return *scriptsWindow_; }
    TFrmIndex& list() { return *list_; }
    UserButtons& userButtons() { return *userButtons_; }

    // Runs the command of a program page's link, a submitted form, a user button or the
    // privacy label ("checkmail/Work", "options/colors"); a text that names nothing does
    // nothing.
    void RunCommandLink(const QString& command);
    // How the options window is shown: modally, unless a test answers for it. Gives the
    // dialog's result.
    using OptionsShow = std::function<int(TfrmSettings& window)>;
    void SetOptionsShow(OptionsShow show) { optionsShow_ = std::move(show); }
    Composers& composers() { return *composers_; }

private:
    void CreateRuns();
    void CreateScripts();
    void JoinAutomation();
    void OfferFilter(const FilterOffer& offer);
    void CreatePanes();
    void JoinPanes();
    void JoinCommands();
    void JoinComposers();
    void JoinComposerCommands();
    SendSettings SendSettingsNow() const;
    QString ViewSelection() const;
    void StartCheck(const QString& account, int row, int delaySeconds);
    void ShowMessage(int row);
    void ApplySettings();
    void ApplyPaneSettings();
    void OpenAccounts();
    bool PrivacyPasswordGiven();
    void RunWizard();
    void InitAccounts();
    QStringList MailboxNames() const;
    QStringList SignatureNames() const;
    void JoinCommandLinks();
    void DisplayQuickGuide();
    void ToggleGuideOnStartUp(bool show);
    void ShowSettings(const QString& key);

    TFrmMain& window_;
    StartUp& startUp_;
    MailRuns* runs_ = nullptr;
    CheckRunner* checks_ = nullptr;
    QueuedSendRun* sendRun_ = nullptr;
    ProgramScripts* scripts_ = nullptr;
    ScriptsWindowJoin* scriptsWindow_ = nullptr;
    TFrmErrors* errors_ = nullptr;
    TFrmMailboxes* tree_ = nullptr;
    TFrmIndex* list_ = nullptr;
    TFrmMsg* view_ = nullptr;
    QNetworkAccessManager* imageNetwork_ = nullptr;
    QMenu* checkFor_ = nullptr;
    OptionsShow optionsShow_;
    Composers* composers_ = nullptr;
    UserButtons* userButtons_ = nullptr;
    int shownRow_ = -1;  // the row of the message in the view
};

}  // namespace kiv
