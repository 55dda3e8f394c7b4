/*
 * Builds the scripts window once, from a context drawn from the start-up paths, the settings and
 * the script engine, and joins it to the main window. The constructor forwards the window's
 * buttonsSaved as this object's own signal and points the desktop host's progress callback at the
 * window. It writes the window's geometry into the layout file once the window has been shown, and
 * enables the FiltersAndScripts command to open it. Opening a hidden window first rebuilds its
 * context from the current settings, unless a script is running.
 */
#include "app/gui/scripts_window_join.h"

#include "app/app_paths.h"
#include "app/gui/main_window.h"
#include "app/gui/program_scripts.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "automation/gui/desktop_script_host.h"
#include "automation/gui/frm_scripts.h"
#include "automation/scripts_window_place.h"
#include "store/mailbox_tree.h"
#include "transfer/account.h"

#include <QAction>
#include <QDesktopServices>
#include <QPointer>

namespace kiv {
namespace {

// Most fields are values copied now. The mailbox and account lists are lambdas that read the mail
// folder or the accounts file each time they are called. selectedRows holds the main window by
// reference, so the context must not outlive it.
ScriptsWindowContext Context(TFrmMain& window, StartUp& startUp, ProgramScripts& scripts,
                             std::function<void()> showDragDropOptions)
{
    const AppPaths& paths = startUp.paths();
    const Settings& settings = startUp.settings();
    ScriptsWindowContext context;
    context.engine = &scripts.engine();
    context.scriptFolder = paths.scripts;
    context.settingsFile = paths.settingsFile();
    context.mailFolder = paths.mail;
    context.helpFolder = paths.help;
    context.messageFont = settings.program.messageFont;
    context.messageFontSize = settings.program.messageFontSize;
    context.mailboxNames = [mail = paths.mail] { return MailboxTree::ListMailboxNames(mail); };
    context.accountNames = [accounts = paths.accountsFile()] { return AccountsFile(accounts).Names(); };
    context.selectedRows = [&window] { return window.SelectedRows(); };
    context.showDragDropOptions = std::move(showDragDropOptions);
    context.openWithDesktop = [](const QUrl& target) { QDesktopServices::openUrl(target); };
    // cancelRun is set only when the engine's host is a DesktopScriptHost; with any other host it
    // stays default-constructed.
    if (auto* host = dynamic_cast<DesktopScriptHost*>(&scripts.engine().host()))
        context.cancelRun = [host] { host->Cancel(); };
    return context;
}

}  // namespace

// frm_ is built from showDragDropOptions_, not from the parameter, which is empty once moved from.
// This depends on showDragDropOptions_ being declared before frm_.
ScriptsWindowJoin::ScriptsWindowJoin(TFrmMain& window, StartUp& startUp, ProgramScripts& scripts,
                                     QWidget* filtersPage, std::function<void()> showDragDropOptions)
    : QObject(&window), window_(window), startUp_(startUp), scripts_(scripts),
      showDragDropOptions_(std::move(showDragDropOptions)),
      frm_(std::make_unique<TFrmScripts>(Context(window, startUp, scripts, showDragDropOptions_), filtersPage))
{
    connect(frm_.get(), &TFrmScripts::buttonsSaved, this, &ScriptsWindowJoin::buttonsSaved);
    // The QPointer turns the callback into a no-op once frm_ has been destroyed, so later progress
    // reports never touch a deleted window.
    if (auto* host = dynamic_cast<DesktopScriptHost*>(&scripts.engine().host()))
        host->progress = [shown = QPointer<TFrmScripts>(frm_.get())](int line, int total) {
            if (shown)
                shown->ShowRunProgress(line, total);
        };
    // A window that never showed leaves its keys as they were.
    connect(&window, &TFrmMain::windowLayoutSaving, this, [this](IniFile& ini) {
        if (shown_)
            WriteScriptsWindowPlace(ini, frm_->geometry());
    });
    // Each trigger of the command calls ShowWindow, which also covers reopening after the window
    // was closed.
    QAction* command = window.action(MainCommand::FiltersAndScripts);
    command->setEnabled(true);
    connect(command, &QAction::triggered, this, &ScriptsWindowJoin::ShowWindow);
}

ScriptsWindowJoin::~ScriptsWindowJoin() = default;

// The folders and the message font are those of the settings in force when the window shows.
void ScriptsWindowJoin::UpdateContext()
{
    // While a script runs the whole refresh is skipped, so reopening the window mid-run keeps the
    // context that run started with.
    if (!scripts_.ScriptRunning()) {
        scripts_.Ready();
        frm_->SetContext(Context(window_, startUp_, scripts_, showDragDropOptions_));
    }
}

void ScriptsWindowJoin::ShowWindow()
{
    // Only a hidden window gets a fresh context; calling this on a visible window just raises and
    // activates it.
    if (frm_->isHidden())
        UpdateContext();
    // Once set, shown_ stays true, so the geometry is saved at every later layout save, even after
    // the window has been hidden again.
    shown_ = true;
    frm_->show();
    frm_->raise();
    frm_->activateWindow();
}

void ScriptsWindowJoin::ShowButtonsPage()
{
    // The window is shown first, so a hidden window gets its refreshed context before the page
    // switch.
    ShowWindow();
    frm_->ShowButtonsPage();
}

}  // namespace kiv
