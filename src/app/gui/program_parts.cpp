/*
 * Builds the parts around the main window once and joins them through callbacks and signal
 * connections: the mail runs with their check runner and queued send run, the script engine, the
 * three panes, the composers, the command links, and the options and accounts windows. The
 * constructor's call order matters, because the scripts hook into the check runner and send run
 * that CreateRuns makes, and the automation joins need the mailbox tree that CreatePanes makes.
 * Most settings are read from StartUp at the moment a check, send or pane update starts, so an
 * edit in the options window counts at the next run. Account names and entries are read again from
 * the accounts file wherever they are needed.
 */
#include "app/gui/program_parts.h"

#include "app/gui/activity_window.h"
#include "app/gui/assistant_joins.h"
#include "app/gui/command_link_runner.h"
#include "app/gui/composers.h"
#include "app/gui/junk_items.h"
#include "app/gui/main_window.h"
#include "app/gui/options_window.h"
#include "app/gui/program_scripts.h"
#include "app/gui/scripts_window_join.h"
#include "app/gui/user_buttons.h"
#include "app/mail_runs.h"
#include "app/options_pages.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "automation/gui/desktop_script_host.h"
#include "automation/gui/filters_page.h"
#include "automation/gui/frm_create_filter.h"
#include "automation/gui/frm_scripts.h"
#include "common/ini_file.h"
#include "compose/queued_attachments.h"
#include "crypt/password_verifier.h"
#include "mime/convert_incoming.h"
#include "platform/dial_up.h"
#include "store/gui/frm_mailboxes.h"
#include "store/gui/index_window.h"
#include "store/mailbox_tree.h"
#include "transfer/account.h"
#include "transfer/check_runner.h"
#include "transfer/gui/accounts_window.h"
#include "transfer/gui/pop_password_dialog.h"
#include "transfer/gui/setup_wizard.h"
#include "transfer/queued_send_run.h"
#include "ui/gui/notice_window.h"
#include "view/gui/frm_msg.h"
#include "view/gui/message_browser.h"
#include "view/quick_guide.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>

namespace kiv {
namespace {

// A sub-menu placed right below a command of the menu that holds it.
QMenu* AddMenuBelow(QAction* command, const QString& title)
{
    // Uses the first menu that holds `command`. QList::value gives nullptr past the end, so when
    // the command is that menu's last entry, insertMenu appends the sub-menu at the bottom. The
    // sub-menu is parented to that menu and is deleted with it.
    for (QObject* holder : command->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder)) {
            const QList<QAction*> actions = menu->actions();
            auto* sub = new QMenu(title, menu);
            menu->insertMenu(actions.value(actions.indexOf(command) + 1), sub);
            return sub;
        }
    }
    // Reached when no menu holds the command, so callers must cope with nullptr.
    return nullptr;
}

std::optional<Account> ReadAccount(const QString& accountsFile, const QString& name)
{
    // The file is opened on each call, so a lookup sees account edits made after the runs were
    // built.
    return AccountsFile(accountsFile).Read(name);
}

}  // namespace

// Order matters: CreateScripts hooks into checks_ and sendRun_, which CreateRuns makes. JoinPanes
// and JoinAutomation need the panes from CreatePanes, and JoinComposers needs runs_ and view_. As
// a child of the main window, this object is deleted with it.
ProgramParts::ProgramParts(TFrmMain& window, StartUp& startUp) : QObject(&window), window_(window), startUp_(startUp)
{
    CreateRuns();
    CreateScripts();
    CreatePanes();
    JoinPanes();
    JoinCommands();
    JoinCommandLinks();
    JoinComposers();
    JoinAutomation();
}

// The raw pointer members are not deleted here; the parts built with a Qt parent are deleted by
// that parent.
ProgramParts::~ProgramParts() = default;

void ProgramParts::CreateRuns()
{
    // Captured by value in the account lambdas below, so they need nothing else of this object;
    // the path is fixed at start.
    const QString accountsFile = startUp_.paths().accountsFile();
    MailRunLinks links;
    // Each call reads the file again and gives every account's name with its checkMail flag.
    links.accounts = [accountsFile] {
        QList<AccountMark> marks;
        for (const Account& account : AccountsFile(accountsFile).ReadAll())
            marks.append({account.name, account.checkMail});
        return marks;
    };
    links.startCheck = [this](const QString& account, int row, int delay) { StartCheck(account, row, delay); };
    // sendRun_ is only made further down; this lambda dereferences it only when MailRuns calls it,
    // which must not happen before CreateRuns returns.
    links.startSend = [this](bool automatic) { return sendRun_->Start(automatic); };
    links.takeSendOnStart = [this] { return startUp_.TakeSendOnStart(); };
    links.closeWhenAsked = [this] { startUp_.SendRunEnded(); };
    links.cancelQuitWhenDone = [this] { startUp_.CancelQuitWhenDone(); };
    runs_ = new MailRuns(window_, startUp_.settings(), startUp_.dateText(), startUp_.paths().root, std::move(links),
                         SystemDialUp(), this);

    const auto lookup = [accountsFile](const QString& name) { return ReadAccount(accountsFile, name); };
    // StartCheck replaces these empty settings before each check it starts.
    checks_ = new CheckRunner(window_.store(), runs_->tasks(), lookup, CheckRunnerSettings{}, this);
    // A POP password is asked for in a modal dialog over the main window, and the answer goes back
    // to the runner.
    checks_->SetPasswordPrompt([this](const QString& title) { return AskPopPasswordDialog(&window_, title); });

    sendRun_ = new QueuedSendRun(window_.store(), runs_->tasks(), window_, lookup, [this] { return SendSettingsNow(); },
                                 this);
    // MailRuns hears from here when a queued send has finished.
    connect(sendRun_, &QueuedSendRun::ended, runs_, &MailRuns::SendRunEnded);

    // Parented to the main window, not to this object; it shows the tasks and the log of the runs.
    errors_ = new TFrmErrors(runs_->tasks(), runs_->log(), &window_);
    window_.SetActivityWindow(errors_, [this] { errors_->ShowLogPage(); });
    // The main window drives the automatic check tick and queued sends through these two calls
    // without knowing MailRuns.
    window_.SetRunStarters([this] { return runs_->AutoCheckTick(); },
                           [this](bool automatic) { return runs_->SendQueued(automatic); });
}

// The settings of a send, taken when it starts.
SendSettings ProgramParts::SendSettingsNow() const
{
    const Settings& s = startUp_.settings();
    SendSettings send;
    send.defaultServer = s.mail.smtp;
    send.defaultAccount = s.mail.defaultAccount;
    // With no default account set, the first name in the accounts file is used; value(0) gives an
    // empty name when the file lists no accounts.
    if (send.defaultAccount.isEmpty())
        send.defaultAccount = AccountsFile(startUp_.paths().accountsFile()).Names().value(0);
    send.timeOut = s.program.timeOut;
    send.errorsToFront = s.program.errorsToFront;
    send.dateFormat = s.program.dateFormat;
    send.attachments.folder = AttachFolderFor(s.mail.attachPath, startUp_.paths().root);
    // The attachments recorded by composers are read once here and copied into the lambda, so a
    // send sees the list as it stood when the send started.
    const QueuedAttachments recorded(QueuedAttachmentsFile(startUp_.paths().root));
    send.attachments.recordedByComposer = [recorded](const QString& path) { return recorded.Contains(path); };
    return send;
}

// The settings are taken when each check starts, so that a change of options counts at once.
void ProgramParts::StartCheck(const QString& account, int row, int delaySeconds)
{
    const Settings& s = startUp_.settings();
    CheckRunnerSettings settings;
    settings.losPath = startUp_.paths().leaveOnServerFile();
    settings.attachments = {AttachFolderFor(s.mail.attachPath, startUp_.paths().root), s.mail.overwriteAttach,
                            s.mail.overwriteExt};
    settings.virusExt = s.program.virusExt;
    // Read again for each check, so a change of the Incoming list counts at the next check.
    settings.incomingScripts = scripts_->IncomingScripts();
    settings.run.timeOutSeconds = s.program.timeOut;
    settings.run.timeSlice = s.program.timeSlice;
    settings.run.dateOrder = DateTimeText::OrderFromSetting(s.program.dateFormat);
    checks_->SetSettings(settings);
    checks_->SetUnattended(startUp_.quitWhenDone());
    checks_->Start(account, row, delaySeconds);
}

// The script engine, joined to "/r" and to the incoming and outgoing runs.
void ProgramParts::CreateScripts()
{
    // The host is moved into ProgramScripts, which owns it from then on.
    auto host = std::make_unique<DesktopScriptHost>(&window_, startUp_.paths().temp);
    host->showStatus = [this](const QString& text) { window_.SetStatusText(text); };
    // Each report line goes to the run log as an entry of one line.
    scripts_ = new ProgramScripts(window_, startUp_, std::move(host),
                                  [this](const QString& line) { runs_->log().AppendRunLog({line}); });
    // The first call reloads the assistant lists; the second is left empty.
    window_.SetAutomationCalls({[this] { scripts_->assistants().lists().Load(); }, {}});
    // Needs checks_ and sendRun_ from CreateRuns, so this function must run after CreateRuns.
    checks_->SetFilter([this](TmsMessage& message, bool incoming, const QString& account) {
        return scripts_->FilterMessage(message, incoming, account);
    });
    checks_->SetScripts([this](const QString& name, TmsMessage& message, bool incoming) {
        scripts_->RunIncoming(name, message, incoming);
    });
    checks_->SetScriptRunning([this] { return scripts_->ScriptRunning(); });
    sendRun_->SetHooks(scripts_->Hooks());
}

// The "Filters and Scripts" window with its assistants page, the user buttons, the junk items of
// the message list and the assistants made from address entries dropped on the mailbox tree.
void ProgramParts::JoinAutomation()
{
    auto* filters = new FiltersPage(scripts_->assistants().lists(), ProgramFilterChoices(window_, startUp_));
    // The window's link opens the options on the page whose title begins with "Drag and Drop".
    scriptsWindow_ = new ScriptsWindowJoin(window_, startUp_, *scripts_, filters,
                                           [this] { ShowSettings(QStringLiteral("Drag and Drop")); });
    userButtons_ = new UserButtons(*this, window_, startUp_);
    userButtons_->SetShowButtonsPage([this] { scriptsWindow_->ShowButtonsPage(); });
    // Saving the buttons in the scripts window rebuilds the user buttons at once.
    connect(scriptsWindow_, &ScriptsWindowJoin::buttonsSaved, userButtons_, &UserButtons::InitUserButtons);
    // The script names are refilled only while the scripts window is visible; a hidden window is
    // left as it is.
    connect(&userButtons_->junkItems(), &JunkItems::scriptListsChanged, this, [this] {
        TFrmScripts& window = scriptsWindow_->scriptsWindow();
        if (window.isVisible())
            window.PopulateScriptNames();
    });
    // Needs tree_ from CreatePanes and the scripts from CreateScripts.
    JoinAssistants(window_, startUp_, *scripts_, *tree_);
}

// "filter/add": the assistant window for a new assistant, at the mouse pointer.
void ProgramParts::OfferFilter(const FilterOffer& offer)
{
    // Built on the stack and run modally; the result of exec is not used here.
    TFrmCreateFilter window(scripts_->assistants().lists(), ProgramFilterChoices(window_, startUp_), &window_);
    // The window's incoming flag is the opposite of offer.outgoing.
    window.NewFilter(offer.header, offer.text, !offer.outgoing);
    window.SetPosition(nullptr);
    window.exec();
}

void ProgramParts::CreatePanes()
{
    // The tree, list and view are parented to the main window, which lays them out through
    // SetPanes.
    tree_ = new TFrmMailboxes(window_.store(), nullptr, &window_);
    list_ = new TFrmIndex(window_.store(), &window_);
    // One network manager for the view's pictures, owned by this object.
    imageNetwork_ = new QNetworkAccessManager(this);
    // Made with default view settings; the real ones arrive through ApplyPaneSettings when the
    // main window applies the settings.
    view_ = new TFrmMsg(imageNetwork_, ViewSettings{}, MessageViewSeams::Desktop(&window_), &window_);
    window_.SetPanes(list_, view_, tree_);
    window_.SetSelectedRows([this] { return list_->SelectedEntryRows(); });
    // The list reads the mailbox names from the mail folder each time it asks for them.
    list_->SetMailboxSource([this] { return MailboxNames(); });
}

void ProgramParts::JoinPanes()
{
    connect(&window_, &TFrmMain::mailboxesInitRequested, tree_, &TFrmMailboxes::Init);
    connect(&window_, &TFrmMain::revealMailboxRequested, tree_, [this] { tree_->RevealFolder(); });
    connect(tree_, &TFrmMailboxes::mailboxActivated, &window_, &TFrmMain::OpenMailbox);
    connect(list_, &TFrmIndex::messageSelected, this, &ProgramParts::ShowMessage);
    connect(list_, &TFrmIndex::statusText, &window_, &TFrmMain::SetStatusText);
    connect(list_, &TFrmIndex::hint, &window_, [this](const QString&, const QString& text) { window_.ShowHint(text); });
    connect(view_, &TFrmMsg::statusText, &window_, &TFrmMain::SetStatusText);
    connect(&window_, &TFrmMain::onlineToggled, view_, &TFrmMsg::SetOnline);
    // On each settings load, the activity window first takes its saved position in the work area;
    // then the panes, the online state and the "Check Mail for" menu are rebuilt.
    connect(&window_, &TFrmMain::settingsApplied, this, [this](const IniFile& ini, const QRect& workArea) {
        errors_->LoadPosition(ini, workArea);
        ApplySettings();
        InitAccounts();
    });
    // The activity window's position is saved together with the main window's layout.
    connect(&window_, &TFrmMain::windowLayoutSaving, errors_, &TFrmErrors::SavePosition);
}

void ProgramParts::JoinCommands()
{
    connect(&window_, &TFrmMain::checkMailRequested, runs_, [this] { runs_->CheckMail({}, CheckMode::User); });
    connect(&window_, &TFrmMain::sendQueuedRequested, runs_, [this] { runs_->SendQueued(false); });
    // Cancel stops the runs of MailRuns and, separately, the queued send run.
    connect(&window_, &TFrmMain::cancelRequested, runs_, [this] {
        runs_->StopAll();
        sendRun_->Stop();
    });
    connect(&window_, &TFrmMain::onlineToggled, runs_, &MailRuns::SetOnline);
    connect(&window_, &TFrmMain::accountsRequested, this, &ProgramParts::OpenAccounts);
    connect(&window_, &TFrmMain::wizardRequested, this, &ProgramParts::RunWizard);
}

// A message shown in the view is read, and the new-mail animation has done its work.
void ProgramParts::ShowMessage(int row)
{
    // A row whose message cannot be read changes nothing: the shown row, the read state and the
    // view stay as they were.
    const std::optional<QByteArray> bytes = window_.store().ReadMessage(row);
    if (!bytes)
        return;
    // Recorded before the view is written, so the composers' shownRow link sees this row.
    shownRow_ = row;
    window_.store().MarkShownRead(row);
    // Showing any message stops the tray's new-mail animation.
    window_.SetTrayAnimation(RunWindow::TrayAnimation::None);
    view_->WriteMessage(*bytes);
}

// The composers: the main window's message commands, the start-up's "/m", dropped files,
// clicked "mailto:" links, the templates and the window list.
void ProgramParts::JoinComposers()
{
    ComposerLinks links;
    // These links read state when they are called, not now, so composers get the settings and
    // shown row in force when they act.
    links.sendSettings = [this] { return SendSettingsNow(); };
    links.outgoingHooks = [this] { return scripts_->Hooks(); };
    links.viewSelection = [this] { return ViewSelection(); };
    links.shownRow = [this] { return shownRow_; };
    composers_ = new Composers(window_, startUp_, *runs_, std::move(links), this);
    window_.SetMessageWindows({[this](const QString& mailto) { composers_->OpenMailTo(mailto); },
                               [this] { composers_->ShowLast(); }, [this] { return composers_->CloseAll(); },
                               [this] { composers_->InitTemplates(); }});
    connect(&window_, &TFrmMain::newMessageRequested, composers_, [this] { composers_->NewMessage(); });
    connect(&window_, &TFrmMain::filesDropped, composers_, &Composers::NewWithAttachments);
    connect(view_, &TFrmMsg::mailtoRequested, composers_, [this](const QString& url) {
        composers_->OpenMailTo(url);
        composers_->ShowLast();
    });
    // A reset of the store's entries makes stored row numbers stale, so the shown row is
    // forgotten.
    connect(&window_.store(), &MailStore::entriesReset, this, [this] { shownRow_ = -1; });
    JoinComposerCommands();
}

void ProgramParts::JoinComposerCommands()
{
    const std::pair<MainCommand, ResendMode> resends[] = {{MainCommand::Reply, ResendMode::Reply},
                                                          {MainCommand::ReplyToAll, ResendMode::ReplyAll},
                                                          {MainCommand::Forward, ResendMode::Forward},
                                                          {MainCommand::Bounce, ResendMode::Bounce}};
    for (const auto& [command, mode] : resends) {
        QAction* item = window_.action(command);
        item->setEnabled(true);
        // The binding `mode` is copied into an init-capture because C++17 lambdas cannot capture
        // structured bindings.
        connect(item, &QAction::triggered, composers_, [this, mode = mode] { composers_->Resend(mode); });
    }
    QAction* edit = window_.action(MainCommand::EditMessage);
    edit->setEnabled(true);
    connect(edit, &QAction::triggered, composers_, &Composers::EditMessages);
    // AddMenuBelow gives nullptr when no menu holds New Message, and SetTemplateMenu then receives
    // that nullptr.
    composers_->SetTemplateMenu(AddMenuBelow(window_.action(MainCommand::NewMessage), QStringLiteral("New from &Template")));
    QMenu* help = nullptr;
    // The Help menu is the first menu that holds About; the ternary keeps later matches from
    // replacing it.
    for (QObject* holder : window_.action(MainCommand::About)->associatedObjects())
        help = help ? help : qobject_cast<QMenu*>(holder);
    auto* windows = new QMenu(QStringLiteral("&Window"), window_.menuBar());
    windows->setObjectName(QStringLiteral("WindowMenu"));
    // The Window menu goes before Help; with no Help menu, the nullptr before-action appends it at
    // the end of the menu bar.
    window_.menuBar()->insertMenu(help ? help->menuAction() : nullptr, windows);
    // The menu is refilled each time it opens, so it lists the composers open at that moment.
    connect(windows, &QMenu::aboutToShow, composers_, [this, windows] { composers_->FillWindowMenu(windows); });
}

QString ProgramParts::ViewSelection() const
{
    // QTextCursor::selectedText marks line breaks with U+2029; they are turned back into newlines
    // here.
    return view_->browser()->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

void ProgramParts::ApplySettings()
{
    ApplyPaneSettings();
    // Unlike ApplyPaneSettings, this also sets the view's online state; it runs only on
    // settingsApplied.
    view_->SetOnline(startUp_.settings().program.onLine);
}

// What the options window can change: the check timer, the tree and the view. The online
// state is the window's own from the start on.
void ProgramParts::ApplyPaneSettings()
{
    const Settings& s = startUp_.settings();
    runs_->ApplyCheckTimer();
    MailboxTreeSettings tree;
    tree.singleClick = s.mail.single;
    tree.openDelay = s.program.mailboxDelay;
    tree.columnOrder = s.program.colOrder;
    tree_->SetSettings(tree);
    ViewSettings view;
    view.page.showHeaders = s.mail.headers;
    view.page.fullHeaders = s.mail.fullHeaders;
    view.page.showInline = s.program.showInLine;
    view.page.headerDivider = s.program.headerDivider;
    // The attachment path is resolved against the program folder, in the same way as for checks
    // and sends.
    view.page.attachFolder = AttachFolderFor(s.mail.attachPath, startUp_.paths().root);
    view.queryAttach = s.mail.queryAttach;
    view.iconFolder = startUp_.paths().icons;
    view.programFolder = startUp_.paths().root;
    view.proxy = {s.program.proxyHost, quint16(s.program.proxyPort)};
    view_->SetSettings(view);
}

void ProgramParts::OpenAccounts()
{
    Settings& s = startUp_.settings();
    AccountsWindowSetup setup;
    setup.accountsFile = startUp_.paths().accountsFile();
    setup.defaultAccount = s.mail.defaultAccount;
    setup.mailboxes = MailboxNames();
    setup.signatures = SignatureNames();
    setup.signaturesFolder = startUp_.paths().signatures;
    // The && stops early, so the password is asked for only when passAccounts is on; a wrong or
    // cancelled password opens the window locked rather than not at all.
    setup.locked = s.program.passAccounts && !PrivacyPasswordGiven();
    TFrmAccounts accounts(setup, &window_);
    // Cancel keeps the default account and the menu as they were.
    if (accounts.exec() != QDialog::Accepted)
        return;
    // Only the running settings take the new default account; nothing here writes it to the
    // settings file.
    s.mail.defaultAccount = accounts.DefaultAccount();
    InitAccounts();
}

// The accounts window opens locked unless the privacy password is typed.
bool ProgramParts::PrivacyPasswordGiven()
{
    // nullopt means the user cancelled, which counts as not given.
    const std::optional<QString> typed = window_.AskPrivacyPassword();
    // The typed text is checked against the stored privacyPass as a privacy password.
    return typed && CheckPassword(startUp_.settings().mail.privacyPass, *typed, PasswordKind::Privacy).matches;
}

void ProgramParts::RunWizard()
{
    SetupWizard wizard(startUp_.paths().accountsFile(), &window_);
    // The menu is rebuilt whatever the wizard's result.
    wizard.exec();
    InitAccounts();
}

// "Check Mail &for", below "Check for &New Mail": one command per account in file order, the
// default account's shown as the default command.
void ProgramParts::InitAccounts()
{
    // Made on first use and reused after that; clear() below empties it for each rebuild.
    if (!checkFor_)
        checkFor_ = AddMenuBelow(window_.action(MainCommand::CheckMail), QStringLiteral("Check Mail &for"));
    // When no menu holds Check Mail, there is nowhere to put the accounts.
    if (!checkFor_)
        return;
    checkFor_->clear();
    const QStringList names = AccountsFile(startUp_.paths().accountsFile()).Names();
    const QString defaultAccount = startUp_.settings().mail.defaultAccount;
    for (const QString& name : names) {
        // Each item captures its own account name and checks only that account.
        QAction* item = checkFor_->addAction(name, this, [this, name] { runs_->CheckMail({name}, CheckMode::User); });
        // Example: with names Home and Work and the default "work", the case-insensitive match
        // makes Work the default command. With no default set, Home, the first name, is the
        // default. A default that names no account marks no item.
        if (name.compare(defaultAccount, Qt::CaseInsensitive) == 0 || (defaultAccount.isEmpty() && name == names.front()))
            checkFor_->setDefaultAction(item);
    }
    // An accounts file with no names leaves the menu disabled.
    checkFor_->setEnabled(!names.isEmpty());
}

QStringList ProgramParts::MailboxNames() const
{
    return MailboxTree::ListMailboxNames(startUp_.paths().mail);
}

QStringList ProgramParts::SignatureNames() const
{
    QStringList names;
    // Each .txt file of the signatures folder gives a name without its extension, so Formal.txt
    // gives Formal; QDir::Files skips sub-folders.
    for (const QString& file : QDir(startUp_.paths().signatures).entryList({QStringLiteral("*.txt")}, QDir::Files))
        names.append(file.chopped(4));
    return names;
}

// --- Command links, the quick guide and the options window ---

void ProgramParts::JoinCommandLinks()
{
    // By default the window is shown modally; SetOptionsShow replaces this.
    optionsShow_ = [](TfrmSettings& window) { return window.exec(); };
    connect(view_, &TFrmMsg::commandLink, this, &ProgramParts::RunCommandLink);
    // The tree's privacy label runs the same command as an "options/privacy" link.
    connect(tree_, &TFrmMailboxes::privacyOptionsRequested, this,
            [this] { RunCommandLink(QStringLiteral("options/privacy")); });
    connect(&window_, &TFrmMain::quickGuideRequested, this, &ProgramParts::DisplayQuickGuide);
    connect(&window_, &TFrmMain::optionsRequested, this, [this] { ShowSettings(QStringLiteral("Program")); });
}

void ProgramParts::RunCommandLink(const QString& command)
{
    const MailStore& store = window_.store();
    CommandLinkTargets targets;
    targets.trigger = [this](MainCommand command) { window_.action(command)->trigger(); };
    targets.checkMail = [this](const QStringList& accounts) { runs_->CheckMail(accounts, CheckMode::User); };
    targets.toggleGuideOnStartUp = [this](bool show) { ToggleGuideOnStartUp(show); };
    targets.showOptions = [this](const QString& key) { ShowSettings(key); };
    targets.newFilter = [this](const FilterOffer& offer) { OfferFilter(offer); };
    // ProcessCommand turns the text into a plan, given the open mailbox's name, or an empty name
    // when no mailbox is open. RunCommandPlan then carries the plan out through the targets above.
    RunCommandPlan(ProcessCommand(command, store.isOpen() ? store.openName() : QString()), targets);
}

// The guide takes the place of the message shown, so that choosing that message again shows
// it; the guide's pictures are put into the icon folder when they are missing.
void ProgramParts::DisplayQuickGuide()
{
    InstallGuideIcons(startUp_.paths().icons);
    list_->ForgetCurrentRow();
    view_->ShowGuide(QuickGuideHtml(startUp_.paths().root));
}

void ProgramParts::ToggleGuideOnStartUp(bool show)
{
    QString error;
    // A failed write shows the error and leaves the running setting unchanged.
    if (!SaveShowGuide(startUp_.paths().settingsFile(), show, &error)) {
        window_.ShowError(error);
        return;
    }
    // The running settings follow the file only after the write has succeeded.
    startUp_.settings().program.showGuide = show;
    // The notice appears at the mouse pointer.
    ShowNotice(&window_, QCursor::pos(),
               show ? QStringLiteral("KivGuide will\ndisplay on start-up")
                    : QStringLiteral("KivGuide will no longer\ndisplay on start-up"),
               NoticeKind::Info);
}

// With PassOptions on, the window opens only for the privacy password. OK writes the
// window's keys into the file and hands the others to the running program.
void ProgramParts::ShowSettings(const QString& key)
{
    Settings& running = startUp_.settings();
    // With passOptions off, the password is never asked for.
    if (running.program.passOptions && !PrivacyPasswordGiven())
        return;
    const QString file = startUp_.paths().settingsFile();
    // The working copy is built from the running settings together with the file as it is on disk
    // now.
    TfrmSettings options(OptionsWorkingCopy(running, IniFile::Load(file)), &window_);
    // An empty key chooses no page.
    if (!key.isEmpty())
        options.InitPanelByName(key);
    // Cancel leaves both the file and the running settings untouched.
    if (optionsShow_(options) != QDialog::Accepted)
        return;
    QString error;
    // A failed write is shown, but the options are still adopted by the running program below.
    if (!SaveOptions(file, options.settings(), &error))
        window_.ShowError(error);
    AdoptOptions(options.settings(), running);
    // ApplyPaneSettings is used rather than ApplySettings, so the online state stays the main
    // window's own.
    ApplyPaneSettings();
}

}  // namespace kiv
