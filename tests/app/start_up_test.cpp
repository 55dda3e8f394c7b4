/*
 * StartUp is run against a FakeHost that records each request as a line of text and answers its
 * questions from fields the test sets, together with a fake mail program and a debug trace whose
 * clipboard and echo handlers are captured. Each test writes files into a temporary data root,
 * builds a StartUp from command-line parameters with Make, and calls Start. It then checks the
 * recorded calls, the echoed trace lines and the files left behind. Some tests also go on to the
 * later steps: FormClose, CheckRunEnded, SendRunEnded and ReceiveHandOver. Several checks compare
 * the tail or the positions of the recorded lists, so the order of calls matters.
 */
#include "app/debug_trace.h"
#include "app/fake_mail_program.h"
#include "common/ini_file.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "app/start_up_host.h"
#include "crypt/password_verifier.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// Records what start-up asks of the windows, and answers as told.
class FakeHost : public StartUpHost {
public:
    // One entry per host call, with the argument appended where the call takes one.
    QStringList calls;
    // Returned by AskPrivacyPassword; an empty optional answers as if no password was given.
    std::optional<QString> password;
    MailerAnswer mailerAnswer;
    // Reported by HasSystemTray; HideForm only hides the program when this is true.
    bool tray = false;
    // Returned by StartCheck; when true the check counts as running, so a send and a quit that
    // follow it wait for CheckRunEnded.
    bool checkStarts = false;

    void ApplySettings(const Settings&, const IniFile&) override { calls << "ApplySettings"; }
    std::optional<QString> AskPrivacyPassword() override
    {
        calls << "AskPrivacyPassword";
        return password;
    }
    void DecryptAccounts(const QString& password) override { calls << "DecryptAccounts " + password; }
    void RunWizard() override { calls << "RunWizard"; }
    MailerAnswer AskDefaultMailer() override
    {
        calls << "AskDefaultMailer";
        return mailerAnswer;
    }
    // Only the part after the first newline is recorded, so tests match on the error's later
    // lines.
    void ShowError(const QString& text) override { calls << "ShowError " + text.section('\n', 1); }
    void ShowMainWindow() override { calls << "ShowMainWindow"; }
    void OpenMessageWindow(const QString& mailto) override { calls << "OpenMessageWindow " + mailto; }
    void ShowMessageWindow() override { calls << "ShowMessageWindow"; }
    bool StartCheck() override
    {
        calls << "StartCheck";
        return checkStarts;
    }
    bool SendQueued(bool automatic) override
    {
        calls << QString("SendQueued %1").arg(automatic);
        // Records the automatic flag as 1 or 0 and answers false.
        return false;
    }
    void RunScriptFile(const QString& path) override { calls << "RunScriptFile " + path; }
    void ActivateMainWindow() override { calls << "ActivateMainWindow"; }
    void CloseMainWindow() override { calls << "CloseMainWindow"; }
    bool HasSystemTray() const override { return tray; }
    void HideApplication() override { calls << "HideApplication"; }
    void EmptyTrash() override { calls << "EmptyTrash"; }
    void EncryptAccounts(const QString& password) override { calls << "EncryptAccounts " + password; }
    void EndProgram() override { calls << "EndProgram"; }
};

class StartUpTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root = dir.path() + "/";
    FakeHost host;
    test::FakeMailProgram mailer;
    QStringList echoed;
    QString clipboard;
    // The clipboard handler keeps only the last text given; the echo handler collects every line
    // in order.
    DebugTrace trace{[this](const QString& text) { clipboard = text; }, [this](const QString& line) { echoed << line; }};

    std::unique_ptr<StartUp> Make(const QStringList& params)
    {
        // Each call makes a fresh StartUp on the same root, host, mailer and trace, so several
        // runs in one test share the recorded calls and the files.
        return std::make_unique<StartUp>(host, mailer, trace, root, params);
    }
    void WriteFile(const QString& name, const QByteArray& bytes) { ASSERT_TRUE(test::WriteFile(root + name, bytes)); }
    void WriteIni(const QString& text)
    {
        IniFile ini = IniFile::FromText(text);
        // Saved through IniFile, so the file is in the same written form the program itself
        // produces.
        ASSERT_TRUE(ini.Save(root + "kivmail.ini"));
    }
};

}  // namespace

TEST_F(StartUpTest, QuitRunTracesEveryStepInOrder)
{
    // /debug turns the trace on, and /q makes the run end by itself.
    auto app = Make({"/debug", "/q"});
    ASSERT_TRUE(app->Start());
    // The compiled-parameters line has one character per parameter position, 53 in all: /debug
    // leaves a space in the first position and /q puts q in the second.
    const QStringList expected = {
        "Started debug log", "Creating main window", "  Init variables", "  Creating docks",
        "  Starting application message handlers", "  Application defaults", "  Reset dir", "  Button array",
        "  Button pos", "  Configure temp path", "  Run Wizard", "  Load default skin", "  Create Marks",
        "  Init RAS", "  Finished section", "Creating EnterAddress", "Creating Errors", "Creating Hint",
        "Creating MailProp", "Creating CreateFilter", "Creating Msg", "Creating Index", "Creating Address",
        "Creating Mailboxes", "Creating Scripts", "Creating Back", "Loading application", "  Init start",
        "  Init resources", "  Init Wizard", "  Init main INI", "  Init filters", "  Validate user",
        "  Init date formats", "  Init accounts", "  Init templates", "  Init columns", "  Create dirs",
        "  Init mailboxes", "  Align docks: 1", "  Align docks: 2", "  Align docks: 3", "  Align docks: 4",
        "  Align docks: 5", "  Align docks: 6", "  Init index", "  Init preview", "  Align docks: 7",
        "  Init other columns", "  Init address list", "  Init user buttons", "* Init mailbox", "  Init colours",
        "  Show aux windows", "  Compile parameters:  q" + QString(51, u' '), "  Get app icon",
        "  Reveal current mailbox", "  Show application", "  Show Guide", "  Process parameter: /q, quitting",
        "  Finished section", "Application starting"};
    EXPECT_EQ(echoed, expected);
    // The clipboard holds the early phase, up to the compiled parameters.
    EXPECT_TRUE(clipboard.startsWith("  Reset dir\r\n"));
    EXPECT_TRUE(clipboard.endsWith("  Compile parameters:  q" + QString(51, u' ') + "\r\n"));
    EXPECT_EQ(trace.log().first(), "Started debug log");
    EXPECT_EQ(trace.log().last(), "Application starting");
    // Nobody is asked anything in a run that ends by itself.
    EXPECT_FALSE(host.calls.contains("RunWizard"));
    EXPECT_FALSE(mailer.queried);
    // A quit run ends by asking the host to close the main window.
    EXPECT_EQ(host.calls.last(), "CloseMainWindow");
    EXPECT_TRUE(app->quitWhenDone());
}

TEST_F(StartUpTest, QuitRunLeavesFoldersAndSettings)
{
    auto app = Make({"/q"});
    ASSERT_TRUE(app->Start());
    // Without /debug, nothing is echoed.
    EXPECT_TRUE(echoed.isEmpty());
    // FormClose answers true when closing may go on; this close also writes the settings file and
    // ends with EndProgram.
    EXPECT_TRUE(app->FormClose());
    for (const char* folder : {"Mail", "Signatures", "Scripts", "Attach", "Address", "Templates", "Icons", "Skins"})
        EXPECT_TRUE(QFileInfo(root + folder).isDir()) << folder;
    // The standard folders are made, but no Help folder.
    EXPECT_FALSE(QFileInfo::exists(root + "Help"));
    const IniFile ini = IniFile::Load(root + "kivmail.ini");
    // The saved settings load back as the defaults.
    EXPECT_EQ(LoadIni(ini), Settings());
    EXPECT_EQ(ini.ReadString("Program", "Version", ""), "1.1.1");
    EXPECT_EQ(host.calls.last(), "EndProgram");
}

TEST_F(StartUpTest, AutoCheckAddsACheckAtStart)
{
    // With AutoCheck on and no parameters, the letters get c in the first position, and a check is
    // started.
    WriteIni("[Mail]\r\nAutoCheck=1\r\n");
    auto app = Make({});
    ASSERT_TRUE(app->Start());
    EXPECT_EQ(app->letters(), "c" + QString(52, u' '));
    EXPECT_TRUE(host.calls.contains("StartCheck"));
}

TEST_F(StartUpTest, MessageSwitchActsOnlyInFirstPosition)
{
    mailer.prompt = false;
    auto first = Make({"/m", "bob@example.org"});
    ASSERT_TRUE(first->Start());
    // /m in the first position opens a message window for the address and then shows it.
    EXPECT_EQ(host.calls.filter("MessageWindow"),
              (QStringList{"OpenMessageWindow bob@example.org", "ShowMessageWindow"}));
    host.calls.clear();
    auto second = Make({"x", "/m", "a@b"});
    ASSERT_TRUE(second->Start());
    // In the second position, /m is still compiled as m in slot 1, but it opens no window.
    EXPECT_EQ(second->letters(), " m" + QString(51, u' '));
    EXPECT_TRUE(host.calls.filter("MessageWindow").isEmpty());
}

TEST_F(StartUpTest, CheckRunsBeforeSendAndQuitWaitsForBoth)
{
    // The check starts and is reported as running, so neither the send nor the close happens
    // during Start.
    host.checkStarts = true;
    auto app = Make({"/s", "/c", "/q"});
    ASSERT_TRUE(app->Start());
    EXPECT_TRUE(host.calls.contains("StartCheck"));
    EXPECT_FALSE(host.calls.contains("SendQueued 1"));
    EXPECT_FALSE(host.calls.contains("CloseMainWindow"));
    app->CheckRunEnded();
    // Once the check ends, the send runs as automatic (recorded as 1) and is followed by the
    // close.
    EXPECT_EQ(host.calls.mid(host.calls.size() - 2), (QStringList{"SendQueued 1", "CloseMainWindow"}));
}

// What the mail runs take at the end of a check: the pending send once, and a user's stop
// keeps the program open after the work.
TEST_F(StartUpTest, RunsTakeSendOnStartAndMayCancelTheQuit)
{
    host.checkStarts = true;
    auto app = Make({"/s", "/c", "/q"});
    ASSERT_TRUE(app->Start());
    // The pending send is handed out once: the second call gets false, so only one run takes it.
    EXPECT_TRUE(app->TakeSendOnStart());
    EXPECT_FALSE(app->TakeSendOnStart());
    app->CancelQuitWhenDone();
    // After CancelQuitWhenDone, the end of the send run no longer closes the window.
    app->SendRunEnded();
    EXPECT_FALSE(host.calls.contains("CloseMainWindow"));
}

TEST_F(StartUpTest, ScriptSwitchRunsTheNamedFile)
{
    // A dash switch works like a slash one; without /q the window stays open after the script.
    auto app = Make({"-r", "tidy.kiv"});
    ASSERT_TRUE(app->Start());
    EXPECT_TRUE(host.calls.contains("RunScriptFile tidy.kiv"));
    EXPECT_FALSE(host.calls.contains("CloseMainWindow"));
}

TEST_F(StartUpTest, WrongPrivacyPasswordWritesNothing)
{
    // The stored verifier is for "right"; both a wrong word and no answer must fail.
    WriteIni("[Program]\r\nPassStart=1\r\n[Mail]\r\nPrivacyPass=" + MakePasswordVerifier("right") + "\r\n");
    WriteFile("accounts.enc", "secret");
    WriteFile("address.ini", "x");
    // The snapshot of the root is compared after each failed run, so nothing may be written, moved
    // or created, address.ini included.
    const auto before = test::Snapshot(root);
    for (const std::optional<QString>& typed : {std::optional<QString>("wrong"), std::optional<QString>()}) {
        host.password = typed;
        auto app = Make({"/debug"});
        EXPECT_FALSE(app->Start());
        EXPECT_TRUE(app->startFailed());
        EXPECT_TRUE(app->FormClose());
        // The last two trace lines name the failed check and the failed start.
        EXPECT_EQ(echoed.mid(echoed.size() - 2), (QStringList{"  Validate fail", "Application failed to start"}));
        EXPECT_FALSE(host.calls.contains("DecryptAccounts"));
        EXPECT_EQ(test::Snapshot(root), before);
    }
}

TEST_F(StartUpTest, RightPrivacyPasswordOpensTheEncryptedAccounts)
{
    // An old scrambled privacy password is still accepted at start and opens the encrypted
    // accounts with the typed word.
    WriteIni("[Program]\r\nPassStart=1\r\n[Mail]\r\nPrivacyPass=" + ScramblePassword("right", PasswordKind::Privacy) +
             "\r\n");
    WriteFile("accounts.enc", "secret");
    host.password = "right";
    auto app = Make({"-debug"});
    ASSERT_TRUE(app->Start());
    EXPECT_TRUE(echoed.contains("  Validate success"));
    EXPECT_TRUE(host.calls.contains("DecryptAccounts right"));
    // A plain accounts file is written before the close, and FormClose asks for it to be encrypted
    // with the same password.
    WriteFile("accounts.ini", "[Account]");
    EXPECT_TRUE(app->FormClose());
    EXPECT_TRUE(host.calls.contains("EncryptAccounts right"));
    const QString stored = IniFile::Load(root + "kivmail.ini").ReadString("Mail", "PrivacyPass", "");
    // After the close, the settings file holds the password as a verifier.
    EXPECT_TRUE(IsPasswordVerifier(stored));
}

TEST_F(StartUpTest, UnattendedRunCannotGiveThePassword)
{
    // With /q nobody can type the password, so Start fails without asking for it.
    WriteIni("[Program]\r\nPassStart=1\r\n");
    auto app = Make({"/q"});
    EXPECT_FALSE(app->Start());
    EXPECT_FALSE(host.calls.contains("AskPrivacyPassword"));
}

TEST_F(StartUpTest, FirstRunShowsTheWizardBeforeFoldersAreMade)
{
    // No accounts.ini makes this a first run; the wizard is shown before the folders are made, and
    // the default account becomes "My Account".
    mailer.prompt = false;
    auto app = Make({"/debug"});
    ASSERT_TRUE(app->Start());
    EXPECT_TRUE(host.calls.contains("RunWizard"));
    EXPECT_LT(echoed.indexOf("  Show Wizard"), echoed.indexOf("  Create dirs"));
    EXPECT_EQ(app->settings().mail.defaultAccount, "My Account");
    host.calls.clear();
    // An empty accounts.ini is enough for later runs to skip the wizard.
    WriteFile("accounts.ini", "");
    auto later = Make({});
    ASSERT_TRUE(later->Start());
    EXPECT_FALSE(host.calls.contains("RunWizard"));
}

// Only a first run without a script folder gets the built-in scripts and the empty button
// keys; the keys are in the file before the settings are read, and stay through shutdown.
TEST_F(StartUpTest, FirstRunBringsTheBuiltInScriptsAndEmptyButtons)
{
    // Each case decides whether accounts.ini exists and whether a Scripts folder exists; only the
    // case with neither installs the built-in scripts.
    const struct {
        bool accounts;
        bool scriptFolder;
        bool installed;
    } cases[] = {
        {false, false, true},
        {false, true, false},
        {true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "accounts " << c.accounts << ", folder " << c.scriptFolder);
        // The root is wiped for each case, so no earlier case's folders or files carry over.
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        // TimeOut=33 shows that the file's own keys are read at start and are still there after
        // the shutdown save.
        WriteIni("[Program]\r\nTimeOut=33\r\n");
        if (c.accounts)
            WriteFile("accounts.ini", "");
        if (c.scriptFolder)
            QDir().mkpath(root + "Scripts");
        auto app = Make({"/q"});
        ASSERT_TRUE(app->Start());
        EXPECT_EQ(app->settings().program.timeOut, 33);
        EXPECT_TRUE(app->FormClose());
        const IniFile ini = IniFile::Load(root + "kivmail.ini");
        // An install gives seven .kiv files and twenty keys in the Scripts section, Button0Desc
        // among them; the other cases leave none.
        EXPECT_EQ(QDir(root + "Scripts").entryList({"*.kiv"}).size(), c.installed ? 7 : 0);
        EXPECT_EQ(ini.Keys("Scripts").size(), c.installed ? 20 : 0);
        EXPECT_EQ(ini.ValueExists("Scripts", "Button0Desc"), c.installed);
        EXPECT_EQ(ini.ReadInteger("Program", "TimeOut", 0), 33);
    }
}

TEST_F(StartUpTest, DefaultMailerQuestion)
{
    WriteFile("accounts.ini", "");
    // Registration works, so the program registers once and clears the mailer's prompt flag.
    host.mailerAnswer = {true, true};
    ASSERT_TRUE(Make({})->Start());
    EXPECT_EQ(mailer.registrations, 1);
    EXPECT_FALSE(mailer.prompt);

    mailer.prompt = true;
    mailer.registerWorks = false;
    host.mailerAnswer = {true, false};
    ASSERT_TRUE(Make({})->Start());
    // When registration fails, the host shows the no-rights error and the prompt flag stays set.
    EXPECT_TRUE(host.calls.contains("ShowError no rights"));
    EXPECT_TRUE(mailer.prompt);

    host.calls.clear();
    mailer.handler = "kivmail.desktop";
    ASSERT_TRUE(Make({})->Start());
    mailer.handler.reset();
    ASSERT_TRUE(Make({})->Start());
    // Neither of the last two runs asks the host about the default mailer.
    EXPECT_FALSE(host.calls.contains("AskDefaultMailer"));
}

TEST_F(StartUpTest, AddressBookMovesIntoANewAddressFolderOnly)
{
    WriteFile("address.ini", "book");
    ASSERT_TRUE(Make({"/q"})->Start());
    // The first run creates the Address folder and moves the address book into it.
    EXPECT_FALSE(QFileInfo::exists(root + "address.ini"));
    EXPECT_TRUE(QFileInfo::exists(root + "Address/address.ini"));
    WriteFile("address.ini", "second");
    ASSERT_TRUE(Make({"/q"})->Start());
    // Once the Address folder exists, a new address.ini in the root is left where it is.
    EXPECT_TRUE(QFileInfo::exists(root + "address.ini"));
}

TEST_F(StartUpTest, FoldersAreMadeOneLevelAtATime)
{
    // The relative MailPath is three levels deep, so it is not made; the absolute SigPath is a
    // single new level under an existing folder, so it is made.
    WriteIni("[Program]\r\nMailPath=deep\\er\\Mail\\\r\nSigPath=" + dir.path() + "/Own/\r\n");
    ASSERT_TRUE(Make({"/q"})->Start());
    EXPECT_FALSE(QFileInfo::exists(root + "deep"));
    EXPECT_TRUE(QFileInfo(root + "Own").isDir());
}

TEST_F(StartUpTest, HandOver)
{
    auto app = Make({"-debug"});
    // A hand-over received before Start is held and only acted on once Start runs.
    app->ReceiveHandOver("/m early@example.org");
    EXPECT_TRUE(host.calls.filter("OpenMessageWindow").isEmpty());
    ASSERT_TRUE(app->Start());
    EXPECT_TRUE(host.calls.contains("OpenMessageWindow early@example.org"));
    host.calls.clear();
    app->ReceiveHandOver("/m bob@example.org");
    app->ReceiveHandOver("");
    // After start, each hand-over first activates the main window; empty text does nothing more,
    // and the trace records the hand-over text.
    EXPECT_EQ(host.calls, (QStringList{"ActivateMainWindow", "OpenMessageWindow bob@example.org", "ShowMessageWindow",
                                       "ActivateMainWindow"}));
    EXPECT_TRUE(echoed.contains("  Hand-over: /m bob@example.org"));
}

TEST_F(StartUpTest, HideFormHidesOnlyWithATray)
{
    // With HideForm and a tray, FormClose hides the program and refuses to close until
    // RequestExit; without a tray it closes at once.
    WriteIni("[Program]\r\nHideForm=1\r\n");
    host.tray = true;
    auto app = Make({});
    ASSERT_TRUE(app->Start());
    EXPECT_FALSE(app->FormClose());
    EXPECT_TRUE(host.calls.contains("HideApplication"));
    app->RequestExit();
    EXPECT_TRUE(app->FormClose());
    host.tray = false;
    auto noTray = Make({});
    ASSERT_TRUE(noTray->Start());
    EXPECT_TRUE(noTray->FormClose());
}

TEST_F(StartUpTest, EmptyTrashOnlyWhenAsked)
{
    // EmptyTrash=1 makes the close ask the host to empty the trash.
    WriteIni("[Program]\r\nEmptyTrash=1\r\n");
    auto app = Make({"/q"});
    ASSERT_TRUE(app->Start());
    ASSERT_TRUE(app->FormClose());
    EXPECT_TRUE(host.calls.contains("EmptyTrash"));
}
