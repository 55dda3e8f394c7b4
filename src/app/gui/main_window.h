#pragma once

#include "app/gui/main_commands.h"
#include "app/start_up_host.h"
#include "store/mail_store.h"
#include "transfer/run_window.h"
#include "ui/gui/progress_window.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;
class QRect;

namespace kiv {

class StartUp;
class TrayIcon;

// The main window: menu bar, tool bar, status bar, the message dock in the middle (message
// list and message view) and the docked mailbox tree and address list. It owns the mail store
// with its progress window, does the window work of start-up and shutdown for StartUp and
// shows the state of the mail runs.
//
// The list, the view, the tree and the activity window come from their own parts of the
// program: they are handed in (SetPanes, SetActivityWindow) and follow the store and the
// signals below. Commands whose work lies elsewhere are signals.
class TFrmMain : public QMainWindow, public StartUpHost, public RunWindow {
    Q_OBJECT
public:
    // What start-up and shutdown ask of the message windows (the composers).
    struct MessageWindowCalls {
        std::function<void(const QString& mailto)> open;
        std::function<void()> show;
        std::function<bool()> closeAll;
        std::function<void()> initTemplates;
    };
    // What start-up asks of the automation: read the assistant lists, show the user buttons.
    struct AutomationCalls {
        std::function<void()> loadFilters;
        std::function<void()> initUserButtons;
    };

    // Plays a sound file without waiting; false when it could not.
    using SoundPlay = std::function<bool(const QString& file)>;

    // Without `playSound` the desktop's sound player is used.
    explicit TFrmMain(QWidget* parent = nullptr, SoundPlay playSound = {});
    ~TFrmMain() override;

    // The life cycle this window serves; closing the window goes through it.
    void Attach(StartUp* startUp) { startUp_ = startUp; }

    MailStore& store() { return store_; }
    ProgressWindow& progressWindow() { return storeUi_; }
    // A menu command; disabled until its work is connected.
    QAction* action(MainCommand command) const { return menus_.actions.at(command); }
    // "Script &Quick Run" and its item for a user button's slot (0 … 9).
    QMenu* quickRunMenu() const { return menus_.quickRun; }
    QAction* quickRunItem(int slot) const { return menus_.quickRunItems.at(size_t(slot)); }
    const TrayIcon& trayIcon() const { return *tray_; }

    // The message list, the message view and the mailbox tree take the places of the
    // stand-ins; the list and the view keep the order and sizes of `DockAlign`. A null pane
    // keeps its stand-in.
    void SetPanes(QWidget* list, QWidget* view, QWidget* tree);
    // The activity window and the way to turn it to its message log page.
    void SetActivityWindow(QWidget* window, std::function<void()> showLogPage);
    // The rows of the open mailbox that the message commands act on (the list's selection).
    void SetSelectedRows(std::function<QList<int>()> selectedRows);
    QList<int> SelectedRows() const;
    void SetMessageWindows(MessageWindowCalls calls) { messageWindows_ = std::move(calls); }
    void SetAutomationCalls(AutomationCalls calls) { automation_ = std::move(calls); }
    const AutomationCalls& automationCalls() const { return automation_; }
    // What starts the runs of the command line's "/c" and "/s": true when one was started.
    void SetRunStarters(std::function<bool()> startCheck, std::function<bool(bool automatic)> sendQueued);
    // What runs the script of the command line's "/r" on a new empty message.
    void SetScriptRunner(std::function<void(const QString& name)> runScript);
    // The third panel of the status bar: the open mailbox's message count.
    void SetCountsText(const QString& text);

    // StartUpHost
    void CreateDocks() override;
    void SetBusy(bool busy) override;
    void ApplySettings(const Settings& settings, const IniFile& ini) override;
    std::optional<QString> AskPrivacyPassword() override;
    void LoadFilters() override;
    void InitUserButtons() override;
    void RunWizard() override;
    void InitTemplates() override;
    void InitMailboxes() override;
    MailerAnswer AskDefaultMailer() override;
    void ShowError(const QString& text) override;
    void DockWindows(const Settings& settings) override;
    void OpenMailbox(const QString& name) override;
    void ShowAuxWindows(const Settings& settings) override;
    void RevealCurrentMailbox() override;
    void ShowMainWindow() override;
    void ShowGuide() override;
    void OpenMessageWindow(const QString& mailto) override;
    void ShowMessageWindow() override;
    bool StartCheck() override;
    bool SendQueued(bool automatic) override;
    void RunScriptFile(const QString& path) override;
    void ActivateMainWindow() override;
    void CloseMainWindow() override;  // also RunWindow's
    void HideHint() override;
    bool HasSystemTray() const override;
    void HideApplication() override;
    bool CloseMessageWindows() override;
    void CancelRuns() override;
    void ShowShuttingDown() override;
    void StoreLayout(Settings& settings) override;
    void SaveWindowLayout(IniFile& ini) override;
    void CloseAuxWindows() override;
    void EmptyTrash() override;
    void SaveInfo() override;
    void EndProgram() override;

    // RunWindow
    void SetBusyLook(bool busy) override;
    void SetStatusText(const QString& text) override;
    void SetRunProgress(int percent, bool showText) override;
    void SetTaskStatus(const QString& text) override;
    bool ActivityWindowVisible() const override;
    void ShowActivityWindow(bool show) override;
    void ShowLogPage() override;
    void ShowHint(const QString& text) override;
    void SetTrayAnimation(TrayAnimation animation) override;
    void PlaySound(const QString& file) override;
    void ShowNewMailAlert() override;
    void ClearNewMailTags() override;

Q_SIGNALS:
    void checkMailRequested();
    void sendQueuedRequested();
    void cancelRequested();
    void onlineToggled(bool online);
    void accountsRequested();
    // "&Quick Guide...", also at start when the guide is to show; "&Options...".
    void quickGuideRequested();
    void optionsRequested();
    void newMessageRequested();
    // Files dropped on the window, for a new message that carries them as attachments.
    void filesDropped(const QStringList& files);
    // For the mailbox tree: build it from the mail folder; show and select a mailbox; take
    // the new-mail highlights away.
    void mailboxesInitRequested();
    void revealMailboxRequested(const QString& name);
    void newMailTagsCleared();
    // For the message list: save its column layout (the open mailbox is about to be left).
    void saveListColumnsRequested();
    // For the parts around the window: the first-run set-up, the settings just loaded with the
    // window places of `ini`, and the window places about to be saved into `ini`.
    void wizardRequested();
    void settingsApplied(const IniFile& ini, const QRect& workArea);
    void windowLayoutSaving(IniFile& ini);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildCommands();
    void BuildToolBar();
    void BuildStatusBar();
    void ConnectStore();
    void UpdateMailboxCommands();
    void Emits(MainCommand command, void (TFrmMain::*signal)());
    void Does(MainCommand command, std::function<void()> work);
    void Toggles(MainCommand command, std::function<void(bool)> work);
    void CompressClick();
    void DeleteClick();
    void HideApplicationClick();
    void ExitClick();
    QString DataRoot() const;

    StartUp* startUp_ = nullptr;
    SoundPlay playSound_;
    ProgressWindow storeUi_;
    MailStore store_;
    bool mailboxesReady_ = false;
    bool busy_ = false;
    bool busyLook_ = false;
    bool maximizeOnShow_ = false;
    bool panesResized_ = false;
    MainMenus menus_;
    QMenu* trayMenu_ = nullptr;
    TrayIcon* tray_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QAction* checkButton_ = nullptr;
    QAction* cancelButton_ = nullptr;
    QSplitter* messageDock_ = nullptr;
    QWidget* indexPane_ = nullptr;
    QWidget* messagePane_ = nullptr;
    QDockWidget* mailboxDock_ = nullptr;
    QDockWidget* addressDock_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* countsText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* taskStatus_ = nullptr;
    QPointer<QWidget> activityWindow_;
    std::function<void()> showLogPage_;
    std::function<QList<int>()> selectedRows_;
    MessageWindowCalls messageWindows_;
    AutomationCalls automation_;
    std::function<bool()> startCheck_;
    std::function<bool(bool)> sendQueued_;
    std::function<void(const QString&)> runScript_;
    QPointer<QWidget> hint_;
    QPointer<QWidget> newMailAlert_;
};

}  // namespace kiv
