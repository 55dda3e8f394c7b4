/*
 * Drives the main window from creation to shutdown, hands the window work to StartUpHost, and
 * writes each stage to DebugTrace. Start runs FormCreate, CreateWindows and LoadApp in that order.
 * LoadApp reads the settings file, checks the privacy password, sets up accounts, mailboxes and
 * docks, and then ActOnSwitches acts on the command-line letters. Text from a second copy that
 * arrives before Start has finished is queued and replayed afterwards. The check and send runs
 * started at start-up report back through CheckRunEnded and SendRunEnded, which chain a send after
 * a check and quit for "/q". FormClose then either hides to the tray, refuses the close, or saves
 * and ends the program.
 */
#include "app/start_up.h"

#include "app/command_line.h"
#include "app/debug_trace.h"
#include "app/first_run_scripts.h"
#include "app/start_up_host.h"
#include "common/text_file.h"
#include "crypt/password_verifier.h"
#include "platform/default_mail_program.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <exception>

namespace kiv {
namespace {

// The windows created after the main window, in their order.
const char* const kStartWindows[] = {"EnterAddress", "Errors",    "Hint",    "MailProp", "CreateFilter", "Msg",
                                     "Index",        "Address",   "Mailboxes", "Scripts", "Back"};

// Shutdown goes on when one of its steps fails, so that the later ones still run.
template <typename Step>
void IgnoringErrors(Step step)
{
    // Only std::exception is caught and logged. Anything else still leaves FormClose.
    try {
        step();
    } catch (const std::exception& e) {
        qWarning("Shutdown step failed: %s", e.what());
    }
}

}  // namespace

// unattended_ comes from the switch letters of the arguments as given, and paths_ from the data
// root's defaults, before any settings are read.
StartUp::StartUp(StartUpHost& host, DefaultMailProgram& mailer, DebugTrace& trace, const QString& dataRoot,
                 const QStringList& params)
    : host_(host),
      mailer_(mailer),
      trace_(trace),
      params_(params),
      unattended_(BuildSwitchLetters(params).contains(u'q')),
      paths_(AppPaths::Defaults(dataRoot))
{
}

// Returns false without setting started_, so hand-overs that arrive after a failed start go on
// being queued and are never acted on.
bool StartUp::Start()
{
    // The data root must exist before FormCreate makes it the current directory.
    QDir().mkpath(paths_.root);
    // Tracing is switched on first, so that FormCreate's own lines are recorded when the debug
    // switch is given.
    trace_.SetEnabled(IsDebugSwitch(params_));
    FormCreate();
    CreateWindows();
    if (!LoadApp()) {
        Trace(QStringLiteral("Application failed to start"));
        return false;
    }
    // Debug mode stays on for the whole run, so that hand-overs and later work show too.
    Trace(QStringLiteral("Application starting"));
    started_ = true;
    // The queue is emptied before it is replayed, and started_ is already true. Each queued text
    // is then handled directly instead of being queued again.
    const QStringList pending = std::exchange(pendingHandOvers_, {});
    for (const QString& text : pending)
        ReceiveHandOver(text);
    return true;
}

void StartUp::FormCreate()
{
    Trace(QStringLiteral("Started debug log"));
    Trace(QStringLiteral("Creating main window"));
    Trace(QStringLiteral("  Init variables"));
    Trace(QStringLiteral("  Creating docks"));
    host_.CreateDocks();
    Trace(QStringLiteral("  Starting application message handlers"));
    Trace(QStringLiteral("  Application defaults"));
    trace_.SetClipboardTrace(true);
    trace_.ClearTraceText();
    // Every run flag starts false here, whatever the earlier calls set.
    startFailed_ = sendOnStart_ = quitWhenDone_ = shuttingDown_ = exitRequested_ = false;
    Trace(QStringLiteral("  Reset dir"));
    // From here on, relative paths resolve inside the data root.
    QDir::setCurrent(paths_.root);
    Trace(QStringLiteral("  Button array"));
    Trace(QStringLiteral("  Button pos"));
    Trace(QStringLiteral("  Configure temp path"));
    // A first run means neither the plain nor the encrypted accounts file exists yet.
    firstRun_ = !QFileInfo::exists(paths_.accountsFile()) && !QFileInfo::exists(paths_.encryptedAccountsFile());
    Trace(firstRun_ ? QStringLiteral("  Run Wizard") : QStringLiteral("  Skip Wizard"));
    Trace(QStringLiteral("  Load default skin"));
    Trace(QStringLiteral("  Create Marks"));
    Trace(QStringLiteral("  Init RAS"));
    Trace(QStringLiteral("  Finished section"));
}

void StartUp::CreateWindows()
{
    // The windows are created in the order of kStartWindows, each with its own trace line.
    for (const char* name : kStartWindows) {
        Trace(QStringLiteral("Creating ") + QLatin1String(name));
        host_.CreateWindow(QLatin1String(name));
    }
}

bool StartUp::LoadApp()
{
    Trace(QStringLiteral("Loading application"));
    Trace(QStringLiteral("  Init start"));
    host_.SetBusy(true);
    Trace(QStringLiteral("  Init resources"));
    Trace(QStringLiteral("  Init Wizard"));
    // On a first run the built-in scripts are installed before the settings file is read, and the
    // installer is given that file's path.
    if (firstRun_)
        InstallBuiltInScripts(paths_.scripts, paths_.settingsFile());
    Trace(QStringLiteral("  Init main INI"));
    // If any step throws, the program runs on default Settings. If IniFile::Load was the step that
    // threw, ini_ keeps its earlier value.
    try {
        const QFileInfo settingsFile(paths_.settingsFile());
        RemoveAtomicWriteLeftovers(settingsFile.absolutePath(), {settingsFile.fileName()});
        ini_ = IniFile::Load(paths_.settingsFile());
        settings_ = LoadIni(ini_);
    } catch (const std::exception& e) {
        qWarning("Settings could not be loaded: %s", e.what());
        settings_ = Settings();
    }
    // The paths take their values from the settings before any of the host steps below use them.
    paths_.ApplySettings(settings_);
    host_.ApplySettings(settings_, ini_);
    Trace(QStringLiteral("  Init filters"));
    host_.LoadFilters();
    Trace(QStringLiteral("  Validate user"));
    // A refused password sets startFailed_, so FormClose later ends the program without saving
    // anything. The busy state is cleared, since the normal clearing below is skipped.
    if (!ValidateUser()) {
        Trace(QStringLiteral("  Validate fail"));
        startFailed_ = true;
        host_.SetBusy(false);
        return false;
    }
    Trace(QStringLiteral("  Init date formats"));
    dateText_ = DateTimeText(DateTimeText::OrderFromSetting(settings_.program.dateFormat));
    Trace(QStringLiteral("  Init accounts"));
    host_.InitAccounts();
    Trace(QStringLiteral("  Init templates"));
    host_.InitTemplates();
    Trace(QStringLiteral("  Init columns"));
    host_.InitColumns();
    // The wizard runs only on a first run that has someone to answer it.
    if (firstRun_ && !unattended_)
        ShowWizard();
    Trace(QStringLiteral("  Create dirs"));
    CreateProgramFolders(paths_);
    Trace(QStringLiteral("  Init mailboxes"));
    host_.InitMailboxes();
    if (!unattended_)
        PromptForMailer();
    AlignDocks();
    Trace(QStringLiteral("  Init other columns"));
    host_.LoadColumnLayout(ini_);
    Trace(QStringLiteral("  Init address list"));
    host_.LoadAddressBook();
    Trace(QStringLiteral("  Init user buttons"));
    host_.InitUserButtons();
    Trace(QStringLiteral("* Init mailbox"));
    host_.OpenMailbox(settings_.program.opened);
    Trace(QStringLiteral("  Init colours"));
    Trace(QStringLiteral("  Show aux windows"));
    host_.ShowAuxWindows(settings_);
    // The parameters are compiled only now because the step reads settings_.mail.autoCheck, which
    // is loaded above.
    CompileParameters();
    host_.SetBusy(false);
    // Clipboard tracing, switched on in FormCreate, covers start-up only.
    trace_.SetClipboardTrace(false);
    Trace(QStringLiteral("  Get app icon"));
    Trace(QStringLiteral("  Reveal current mailbox"));
    host_.RevealCurrentMailbox();
    Trace(QStringLiteral("  Show application"));
    host_.ShowMainWindow();
    // The guide takes the place of the last-message preview, and that preview shows only when
    // showPreview is set.
    if (settings_.program.showGuide) {
        Trace(QStringLiteral("  Show Guide"));
        host_.ShowGuide();
    } else {
        Trace(QStringLiteral("  Show last message"));
        if (settings_.program.showPreview)
            host_.ShowLastMessage();
    }
    ActOnSwitches();
    Trace(QStringLiteral("  Finished section"));
    return true;
}

// The privacy password is asked for when the settings say so, or when only the encrypted
// accounts file is there. A run that is to end by itself has nobody to type it, so it fails.
bool StartUp::ValidateUser()
{
    const bool encrypted = QFileInfo::exists(paths_.encryptedAccountsFile());
    // The check is skipped unless passStart is set or the encrypted file is the only accounts
    // file. For example, passStart off with both files present returns true at once, while
    // passStart off with only the encrypted file goes on to ask.
    if (!settings_.program.passStart && !(encrypted && !QFileInfo::exists(paths_.accountsFile())))
        return true;
    if (unattended_)
        return false;
    const std::optional<QString> typed = host_.AskPrivacyPassword();
    // A cancelled dialog (no value) fails the same way as a wrong password.
    if (!typed || !CheckPassword(settings_.mail.privacyPass, *typed, PasswordKind::Privacy).matches)
        return false;
    privacyPassword_ = *typed;
    // Decryption runs only when an encrypted file exists. With passStart alone, the typed password
    // is kept for FormClose.
    if (encrypted) {
        Trace(QStringLiteral("  Validate success"));
        host_.DecryptAccounts(privacyPassword_);
    }
    return true;
}

void StartUp::ShowWizard()
{
    Trace(QStringLiteral("  Show Wizard"));
    host_.RunWizard();
    settings_.mail.defaultAccount = QStringLiteral("My Account");
    Trace(QStringLiteral("  Free Wizard"));
}

void StartUp::PromptForMailer()
{
    if (!mailer_.PromptEnabled())
        return;
    Trace(QStringLiteral("  Prompt for mailer"));
    Trace(QStringLiteral("  Open reg key"));
    Trace(QStringLiteral("  Query reg key"));
    const std::optional<QString> handler = mailer_.CurrentHandler();
    // No registered handler, or a handler that is this program, means no question is asked.
    if (handler && !mailer_.IsThisProgram(*handler)) {
        const MailerAnswer answer = host_.AskDefaultMailer();
        if (answer.makeDefault) {
            Trace(QStringLiteral("  Register default mailer"));
            QString error;
            if (!mailer_.RegisterDefaultMailer(&error))
                host_.ShowError(QStringLiteral("KivMail could not register as the default mail program.\n") + error);
        }
        // The prompt setting changes only after the user has been asked, and "do not ask again"
        // turns it off.
        mailer_.SetPromptEnabled(!answer.doNotAskAgain);
    }
    Trace(QStringLiteral("  Close reg key"));
}

void StartUp::AlignDocks()
{
    for (int step = 1; step <= 6; ++step)
        Trace(QStringLiteral("  Align docks: %1").arg(step));
    Trace(QStringLiteral("  Init index"));
    Trace(QStringLiteral("  Init preview"));
    host_.DockWindows(settings_);
    Trace(QStringLiteral("  Align docks: 7"));
}

// With automatic checking on, every start checks mail: the first blank becomes "c".
void StartUp::CompileParameters()
{
    letters_ = BuildSwitchLetters(params_);
    Trace(QStringLiteral("  Compile parameters: ") + letters_);
    if (settings_.mail.autoCheck && !letters_.contains(u'c')) {
        // Only the first blank is replaced. With no blank, nothing changes and no check starts by
        // this route.
        const qsizetype blank = letters_.indexOf(u' ');
        if (blank >= 0)
            letters_[blank] = u'c';
    }
}

void StartUp::ActOnSwitches()
{
    if (letters_.contains(u'q'))
        quitWhenDone_ = true;
    // front() needs letters_ to be non-empty. With "/m", the second argument, when present, is the
    // address for the new window.
    if (letters_.front() == u'm') {
        Trace(QStringLiteral("  Process parameter: /m"));
        OpenMessageWindow(params_.size() >= 2 ? params_[1] : QString());
    }
    if (letters_.contains(u's'))
        sendOnStart_ = true;
    // A check takes precedence over a send. When both are asked for, sendOnStart_ stays set, and
    // CheckRunEnded starts the send after the check.
    if (letters_.contains(u'c')) {
        Trace(QStringLiteral("  Check mail on start"));
        // A false result means no check is running, so its end is handled at once and the chain to
        // the send or quit still happens.
        if (!host_.StartCheck())
            CheckRunEnded();
    } else if (sendOnStart_) {
        Trace(QStringLiteral("  Send queued on start"));
        sendOnStart_ = false;
        if (!host_.SendQueued(true))
            SendRunEnded();
    }
    if (letters_.front() == u'r' && params_.size() >= 2) {
        Trace(QStringLiteral("  Process parameter: /r ") + params_[1]);
        host_.RunScriptFile(params_[1]);
    }
    if (messageWindowOpened_) {
        Trace(QStringLiteral("  Show new message window"));
        host_.ShowMessageWindow();
    }
    // With "c" or "s" a run is pending, so quitting is left to CheckRunEnded or SendRunEnded.
    if (quitWhenDone_ && !letters_.contains(u'c') && !letters_.contains(u's')) {
        Trace(QStringLiteral("  Process parameter: /q, quitting"));
        QuitNow();
    }
}

void StartUp::OpenMessageWindow(const QString& mailto)
{
    messageWindowOpened_ = true;
    host_.OpenMessageWindow(mailto);
}

void StartUp::ReceiveHandOver(const QString& text)
{
    if (!started_) {
        pendingHandOvers_.append(text);
        return;
    }
    // Once shutdown has begun, hand-overs are dropped.
    if (shuttingDown_)
        return;
    const QString clean = CleanHandOverText(text);
    Trace(QStringLiteral("  Hand-over: ") + clean);
    host_.ActivateMainWindow();
    // Every hand-over brings the main window forward, and only text starting with "/m", in either
    // case, opens a message window.
    if (!clean.toLower().startsWith(QLatin1String("/m")))
        return;
    // The first three characters are dropped: "/m" and one separator. So "/m a@b" becomes "a@b".
    const QString address = clean.mid(3);
    Trace(QStringLiteral("  New message window: ") + address);
    host_.OpenMessageWindow(address);
    host_.ShowMessageWindow();
}

void StartUp::CheckRunEnded()
{
    // A pending send-on-start is taken here. If it cannot start, its end runs at once, which then
    // quits for "/q".
    if (sendOnStart_) {
        sendOnStart_ = false;
        if (!host_.SendQueued(true))
            SendRunEnded();
        return;
    }
    if (quitWhenDone_)
        QuitNow();
}

void StartUp::SendRunEnded()
{
    if (quitWhenDone_)
        QuitNow();
}

// Closing for "/q" ends the program even where closing would otherwise hide it to the tray.
void StartUp::QuitNow()
{
    // Setting exitRequested_ first makes FormClose skip the hide-to-tray branch.
    exitRequested_ = true;
    host_.CloseMainWindow();
}

bool StartUp::FormClose()
{
    host_.HideHint();
    if (startFailed_) {
        // A start that never got past the privacy password has nothing to save.
        host_.EndProgram();
        return true;
    }
    // Hiding needs all three conditions; the close is then refused and the program stays in the
    // tray.
    if (settings_.program.hideForm && !exitRequested_ && host_.HasSystemTray()) {
        host_.HideApplication();
        return false;
    }
    // A message window can refuse, which stops shutdown before anything is saved.
    if (!host_.CloseMessageWindows())
        return false;
    // Set before the steps below, so that hand-overs arriving during them are ignored.
    shuttingDown_ = true;
    host_.CancelRuns();
    IgnoringErrors([&] { host_.ShowShuttingDown(); });
    // The settings are saved before the columns, because SaveColumns reloads the file that this
    // step has just written.
    IgnoringErrors([&] { SaveSettings(); });
    IgnoringErrors([&] { host_.CloseAuxWindows(); });
    if (settings_.program.emptyTrash)
        IgnoringErrors([&] { host_.EmptyTrash(); });
    IgnoringErrors([&] { host_.RunBackupWhenDue(); });
    IgnoringErrors([&] { host_.SaveInfo(); });
    IgnoringErrors([&] { SaveColumns(); });
    // The accounts file is encrypted with the password typed at start, but only when passStart is
    // set and the plain file exists.
    if (settings_.program.passStart && QFileInfo::exists(paths_.accountsFile()))
        host_.EncryptAccounts(privacyPassword_);
    host_.EndProgram();
    return true;
}

void StartUp::SaveSettings()
{
    // The layout is copied into settings_ first, so SaveIni writes the current layout.
    host_.StoreLayout(settings_);
    // The file is read again rather than reusing ini_ from start, so SaveIni and the layout write
    // update the file as it now stands.
    IniFile ini = IniFile::Load(paths_.settingsFile());
    SaveIni(ini, settings_);
    host_.SaveWindowLayout(ini);
    QString error;
    if (!ini.Save(paths_.settingsFile(), &error, kOwnerOnly))
        qWarning("Settings could not be saved: %s", qPrintable(error));
}

void StartUp::SaveColumns()
{
    IniFile ini = IniFile::Load(paths_.settingsFile());
    const QStringList before = ini.ToLines();
    host_.SaveColumnLayout(ini);
    QString error;
    // The file is written only when the column layout changed its lines. A failed write is only
    // logged.
    if (ini.ToLines() != before && !ini.Save(paths_.settingsFile(), &error, kOwnerOnly))
        qWarning("Column widths could not be saved: %s", qPrintable(error));
}

void StartUp::Trace(const QString& line)
{
    trace_.AddDebug(line);
}

}  // namespace kiv
