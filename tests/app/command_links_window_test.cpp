// Command links as the program carries them out: main window commands, the mail check, the
// options window at a page, the quick guide and its switch.
#include "app/debug_trace.h"
#include "app/dialog_answers.h"
#include "app/fake_mail_program.h"
#include "app/gui/command_link_runner.h"
#include "app/gui/main_window.h"
#include "app/gui/options_window.h"
#include "app/gui/program_parts.h"
#include "app/mail_data_root.h"
#include "app/mail_runs.h"
#include "app/start_up.h"
#include "common/ini_file.h"
#include "crypt/password_verifier.h"
#include "store/gui/frm_mailboxes.h"
#include "store/gui/index_window.h"
#include "test_support.h"
#include "view/gui/frm_msg.h"
#include "view/page_links.h"
#include "view/quick_guide.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// What a command text asked of the program's targets, in order.
QStringList Calls(const QString& command, const QString& mailbox = "In")
{
    // The list collects one text per target call, so the order and the number of calls a command
    // caused are compared as a whole.
    QStringList calls;
    CommandLinkTargets targets;
    targets.trigger = [&](MainCommand c) { calls << QStringLiteral("trigger %1").arg(int(c)); };
    targets.checkMail = [&](const QStringList& a) { calls << "check [" + a.join(',') + "]"; };
    targets.toggleGuideOnStartUp = [&](bool show) { calls << QStringLiteral("guide %1").arg(show); };
    targets.showOptions = [&](const QString& key) { calls << "options " + key; };
    // The outgoing flag prints as 0 or 1, as the expected texts below show.
    targets.newFilter = [&](const FilterOffer& f) { calls << QStringLiteral("filter %1|%2|%3").arg(f.header, f.text).arg(f.outgoing); };
    targets.addAddress = [&](const QString& a) { calls << "address " + a; };
    // ProcessCommand reads the command text together with the mailbox shown, and RunCommandPlan
    // calls the targets from that plan; a command that asks nothing leaves the list empty.
    RunCommandPlan(ProcessCommand(command, mailbox), targets);
    return calls;
}

// Builds the same text the trigger target records, so expected lists do not depend on the numbers
// behind MainCommand.
QString Trigger(MainCommand command)
{
    return QStringLiteral("trigger %1").arg(int(command));
}

TEST(RunCommandPlanTest, CommandsReachTheirTargets)
{
    // Each case pairs a command text with every call it must cause, in order; an empty list means
    // the command is ignored. Note that "menu/shortheaders" reaches FullHeaders, an account name
    // arrives lower-cased, a trailing slash after checkmail gives an empty account list, and a
    // bare "options" passes an empty page key.
    const struct {
        QString command;
        QStringList calls;
    } cases[] = {
        {"menu/replytoall", {Trigger(MainCommand::ReplyToAll)}},
        {"menu/reply", {Trigger(MainCommand::Reply)}},
        {"menu/shortheaders", {Trigger(MainCommand::FullHeaders)}},
        {"menu/progress", {Trigger(MainCommand::ActivityLog)}},
        {"menu/emailsupport", {Trigger(MainCommand::WebSite)}},
        {"menu/help", {Trigger(MainCommand::Contents)}},
        {"menu/scripts", {Trigger(MainCommand::FiltersAndScripts)}},
        {"menu/addresslist", {Trigger(MainCommand::MiniAddressList)}},
        {"accounts", {Trigger(MainCommand::Accounts)}},
        {"checkmail/Work", {"check [work]"}},
        {"menu/checkmail/", {"check []"}},
        {"perform/hideguideonstartup", {"guide 0"}},
        {"menu/options", {"options Program"}},
        {"options/colors", {"options Colors"}},
        {"options", {"options "}},
        {"filter/add/Subject/Big News", {"filter Subject|Big News|0"}},
        {"address/add/Ann <Ann@Mail.Example>", {"address Ann <Ann@Mail.Example>"}},
        {"bogus", {}},
    };
    // The streamed command names the failing case, since all cases share one loop.
    for (const auto& c : cases)
        EXPECT_EQ(Calls(c.command), c.calls) << c.command.toStdString();
    // The same filter command seen from the Sent mailbox marks the offer outgoing, so its third
    // field reads 1 where the In mailbox gave 0 in the Big News case.
    EXPECT_EQ(Calls("filter/add/From/x", "Sent"), QStringList({"filter From|x|1"}));
}

// Fixture that runs the whole program over a temporary mail data root. Members are built in
// declaration order, so dir exists before root reads its path, and destroyed in reverse, so window
// outlives startUp and parts, which are both built on it.
class CommandLinksWindowTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // root ends in a slash so file names are appended to it directly.
    QString root = dir.path() + "/";
    test::FakeMailProgram mailer;
    DebugTrace trace{{}, {}};
    TFrmMain window;
    std::unique_ptr<StartUp> startUp;
    std::unique_ptr<ProgramParts> parts;
    QStringList optionPages;  // the page each options window was shown at
    // The default answer rejects the options window, so a test that only checks which page opened
    // leaves the settings as they were, as the rejected case below shows.
    std::function<int(TfrmSettings&)> answer = [](TfrmSettings&) { return int(QDialog::Rejected); };

    void SetUp() override
    {
        // Turns the fake's default-mail-program prompt off before start-up asks for it.
        mailer.prompt = false;
        ASSERT_TRUE(test::BuildMailDataRoot(root));
        // Two accounts, so a check of one account can be told apart from a check of all.
        ASSERT_TRUE(test::WriteRefusingAccounts(root, {"Home", "Work"}));
    }

    // Tests that change kivmail.ini write it before calling this, so start-up sees the change.
    void Start()
    {
        startUp = std::make_unique<StartUp>(window, mailer, trace, root, QStringList{});
        window.Attach(startUp.get());
        parts = std::make_unique<ProgramParts>(window, *startUp);
        // The hook takes the place of showing the options window: it records the page the window
        // was set to and returns whatever the current answer gives. The answer is read at each
        // call, so a test may replace it after Start.
        parts->SetOptionsShow([this](TfrmSettings& options) {
            optionPages << options.currentPage();
            return answer(options);
        });
        ASSERT_TRUE(startUp->Start());
    }

    void TearDown() override
    {
        // parts is null when a test never called Start, as in InitPanelByNameShowsThePageOnce, and
        // then there is nothing to wait for.
        if (parts) {
            // A check started by a test must end before the fixture's members are torn down.
            EXPECT_TRUE(test::WaitFor([this] { return !parts->runs().checking(); }));
        }
        // Detaches the start-up from the window before startUp is destroyed, while the window,
        // declared earlier, is still alive.
        window.Attach(nullptr);
    }

    TFrmMsg* View() const { return window.findChild<TFrmMsg*>(); }

    // Clicks the first link of the shown page whose command begins with `command`.
    void ClickLink(const QString& command)
    {
        // Links are built with the page's token, the form the page itself writes them in;
        // MessageLinksDoNotRun shows that hrefs without the right token do nothing.
        const MessagePage& page = View()->page();
        const QString href = "kivmcommand:" + page.token + "/" + command;
        // Requiring the page to show the link keeps a test from passing by activating a link the
        // page never offered.
        ASSERT_TRUE(page.html.contains(href)) << command.toStdString();
        View()->ActivateLink(QUrl(href));
    }

    IniFile SettingsFile() const { return IniFile::Load(root + "kivmail.ini"); }
};

TEST_F(CommandLinksWindowTest, CheckMailOfOneAccountChecksThatAccountOnly)
{
    Start();
    QStringList started;
    // Records each task caption once as the task list changes, so tasks that finish before the
    // check ends are still counted.
    const QMetaObject::Connection watch = QObject::connect(&parts->runs().tasks(), &TaskList::changed, &window, [&] {
        for (const TaskRow& row : parts->runs().tasks().Rows()) {
            if (!started.contains(row.caption))
                started << row.caption;
        }
    });
    parts->RunCommandLink("checkmail/Work");
    EXPECT_TRUE(parts->runs().checking());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(started.isEmpty());
    for (const QString& caption : started) {
        // Captions end with the lower-cased account name, the same form the checkMail target
        // receives in the plan test.
        EXPECT_TRUE(caption.endsWith(" work")) << caption.toStdString();
        EXPECT_FALSE(caption.contains("home", Qt::CaseInsensitive)) << caption.toStdString();
    }
    EXPECT_TRUE(test::WaitFor([this] { return !parts->runs().checking(); }));
    // The lambda holds the local list by reference, so it is disconnected before that list goes
    // out of scope.
    QObject::disconnect(watch);
}

TEST_F(CommandLinksWindowTest, OptionsOpenAtTheirPage)
{
    Start();
    // Matching ignores case ("Options/Privacy" opens Privacy / Security), a trailing slash after
    // the page name falls back to "Settings", "menu/options" opens at "Program", and unknown
    // commands, including a near miss of checkmail, open nothing.
    const struct {
        QString command;
        QStringList pages;
    } cases[] = {
        {"options/colors", {"Colors"}},
        {"Options/Privacy", {"Privacy / Security"}},
        {"OPTIONS/Colors/", {"Settings"}},
        {"options", {"Settings"}},
        {"menu/options", {"Program"}},
        {"bogus", {}},
        {"menu/checkmailx", {}},
    };
    for (const auto& c : cases) {
        optionPages.clear();
        parts->RunCommandLink(c.command);
        EXPECT_EQ(optionPages, c.pages) << c.command.toStdString();
    }
    optionPages.clear();
    // The menu action and the mailboxes' privacy signal reach the same pages the links do.
    window.action(MainCommand::Options)->trigger();
    EXPECT_EQ(optionPages, QStringList({"Program"}));
    optionPages.clear();
    Q_EMIT window.findChild<TFrmMailboxes*>()->privacyOptionsRequested();
    EXPECT_EQ(optionPages, QStringList({"Privacy / Security"}));
    // None of the commands above, "menu/checkmailx" included, started a mail check.
    EXPECT_FALSE(parts->runs().checking());
}

// OK writes the window's keys into the file; the keys shutdown saves go to the running
// program. Cancel changes nothing.
TEST_F(CommandLinksWindowTest, OptionsAreWrittenOnlyWhenConfirmed)
{
    Start();
    // The file's bytes are taken before any options window, so the rejected run can be compared
    // byte for byte; a file that cannot be opened counts as empty.
    const QByteArray before = [&] {
        QFile file(root + "kivmail.ini");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Rejected: the spin boxes change inside the window only.
    answer = [](TfrmSettings& options) {
        options.findChild<QSpinBox*>("Message/WrapAt")->setValue(44);
        options.findChild<QSpinBox*>("Program/TimeOut")->setValue(99);
        return int(QDialog::Rejected);
    };
    parts->RunCommandLink("options/quoting");
    QFile file(root + "kivmail.ini");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(startUp->settings().program.timeOut, 60);

    // accept() sets the dialog's result, so result() hands Accepted back through the hook.
    answer = [](TfrmSettings& options) {
        options.findChild<QSpinBox*>("Message/WrapAt")->setValue(44);
        options.findChild<QSpinBox*>("Program/TimeOut")->setValue(99);
        options.findChild<QLineEdit*>("Message/QuoteChar")->setText("| ");
        options.accept();
        return options.result();
    };
    parts->RunCommandLink("options/quoting");
    // Each SettingsFile() call loads the file again, so these values come from disk.
    EXPECT_EQ(SettingsFile().ReadInteger("Message", "WrapAt", 0), 44);
    EXPECT_EQ(SettingsFile().ReadString("Message", "QuoteChar", ""), "| ");
    EXPECT_EQ(startUp->settings().program.timeOut, 99);
}

// With PassOptions on, the window opens only for the right privacy password.
TEST_F(CommandLinksWindowTest, OptionsAskForThePrivacyPasswordFirst)
{
    // Written before Start, so the password rule is in force from start-up on.
    IniFile settings = SettingsFile();
    settings.WriteBool("Program", "PassOptions", true);
    settings.WriteString("Mail", "PrivacyPass", MakePasswordVerifier("right"));
    ASSERT_TRUE(settings.Save(root + "kivmail.ini"));
    Start();
    // One dialog answer is queued before each run: the wrong password must open nothing, the right
    // one the Colors page.
    for (const char* typed : {"wrong", "right"}) {
        test::AnswerNextDialog<QInputDialog>([typed](QInputDialog* dialog) {
            dialog->setTextValue(typed);
            dialog->accept();
        });
        parts->RunCommandLink("options/colors");
    }
    // A single recorded page shows the wrong try was refused.
    EXPECT_EQ(optionPages, QStringList({"Colors"}));
}

TEST_F(CommandLinksWindowTest, InitPanelByNameShowsThePageOnce)
{
    // Built on its own with default settings; Start is never called, so parts stays null and
    // TearDown skips its wait.
    TfrmSettings options{Settings{}};
    int changes = 0;
    // Counts current-item changes of the page tree while pages are chosen by name.
    QObject::connect(options.tree(), &QTreeWidget::currentItemChanged, &options, [&] { ++changes; });
    // A lower-case partial name finds "Style Quoted"; below, a name differing only in case finds
    // "Address Lookup".
    options.InitPanelByName("style");
    EXPECT_EQ(options.currentPage(), "Style Quoted");
    EXPECT_EQ(changes, 0);  // the tree stayed quiet while stepping
    options.InitPanelByName("Address lookup");
    EXPECT_EQ(options.currentPage(), "Address Lookup");
}

TEST_F(CommandLinksWindowTest, GuideShowsWithItsPicturesAndItsLinksRun)
{
    Start();
    window.action(MainCommand::QuickGuide)->trigger();
    ASSERT_TRUE(View()->page().special);
    EXPECT_TRUE(View()->page().html.contains("(Click here to hide on start-up)"));
    // Every icon the guide names must be a readable picture in the data root's Icons folder.
    for (const QString& name : GuideIconNames()) {
        QImageReader picture(root + "Icons/" + name);
        EXPECT_FALSE(picture.read().isNull()) << name.toStdString();
    }

    // Hiding the guide writes ShowGuide off and shows a notice whose title and text are checked
    // below.
    ClickLink("perform/hideguideonstartup");
    EXPECT_FALSE(SettingsFile().ReadBool("Program", "ShowGuide", true));
    auto* notice = window.findChild<QLabel*>("NoticeText");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "KivGuide will no longer\ndisplay on start-up");
    EXPECT_EQ(window.findChild<QLabel*>("NoticeTitle")->text(), "<b>Info</b>");
    // The notice is closed and events run so the close has taken effect before the next click.
    notice->parentWidget()->close();
    QCoreApplication::processEvents();

    ClickLink("perform/showguideonstartup");
    EXPECT_TRUE(SettingsFile().ReadBool("Program", "ShowGuide", false));

    // The guide's links reach the options window like any other command.
    ClickLink("options/colors");
    EXPECT_EQ(optionPages, QStringList({"Colors"}));
}

// A message cannot run the program's commands, even with the guide's own link texts: the
// links it shows and forged ones alike do nothing.
TEST_F(CommandLinksWindowTest, MessageLinksDoNotRun)
{
    Start();
    // The message's html carries command links without a page token, one of them with the scheme
    // in capitals.
    View()->WriteMessage("From x@mail.example Mon Jan 01 00:00:00 2024\r\nFrom: x@mail.example\r\n"
                         "Content-Type: text/html\r\n\r\n<a href=\"kivmcommand:perform/showguideonstartup\">x</a>"
                         "<a href=\"KIVMCOMMAND:options/colors\">y</a>\r\n");
    // Besides the links as written, tries a tokenless link, one with a freshly made token that is
    // not the page's, and every href the view actually rendered.
    QStringList hrefs{"kivmcommand:perform/showguideonstartup", "kivmcommand:" + NewPageToken() + "/options/colors"};
    QRegularExpressionMatchIterator shown = QRegularExpression("href=\"([^\"]*)\"").globalMatch(View()->page().html);
    while (shown.hasNext())
        hrefs << shown.next().captured(1);
    for (const QString& href : hrefs)
        View()->ActivateLink(QUrl(href));
    // ShowGuide stays off in the file, so showguideonstartup did not run; no options page opened
    // and no notice was made.
    EXPECT_FALSE(SettingsFile().ReadBool("Program", "ShowGuide", true));
    EXPECT_TRUE(optionPages.isEmpty());
    EXPECT_EQ(window.findChild<QLabel*>("NoticeText"), nullptr);
}

TEST_F(CommandLinksWindowTest, GuideOfTheProgramFolderIsShownInstead)
{
    // The file's link has no token, yet ClickLink finds it with the page token, so the shown guide
    // carries its links with the token.
    ASSERT_TRUE(test::WriteFile(root + "KivGuide.html", "<p>Our own guide <a href=\"kivmcommand:options/fonts\">fonts</a></p>\r\n"));
    Start();
    parts->RunCommandLink("menu/quickguide");
    EXPECT_TRUE(View()->page().html.contains("Our own guide"));
    ClickLink("options/fonts");
    EXPECT_EQ(optionPages, QStringList({"Fonts"}));
}

TEST_F(CommandLinksWindowTest, ProgressIsShownNotToggled)
{
    Start();
    // Run twice: a toggle would hide the activity window on the second run.
    parts->RunCommandLink("menu/progress");
    parts->RunCommandLink("menu/progress");
    EXPECT_TRUE(window.ActivityWindowVisible());
}

// The guide takes the place of the message shown; choosing that message again shows it.
TEST_F(CommandLinksWindowTest, GuideReplacesTheMessageShown)
{
    Start();
    auto* list = window.findChild<TFrmIndex*>();
    list->SelectEntryRow(0);
    const QString message = View()->page().html;
    ASSERT_FALSE(View()->page().special);
    parts->RunCommandLink("menu/quickguide");
    ASSERT_TRUE(View()->page().special);
    // Choosing the same row again brings the message back even though the selection itself is
    // unchanged.
    list->SelectEntryRow(0);
    EXPECT_FALSE(View()->page().special);
    // Only the lengths of the two pages are compared.
    EXPECT_EQ(View()->page().html.size(), message.size());
    EXPECT_EQ(list->SelectedEntryRows(), QList<int>({0}));
}

TEST_F(CommandLinksWindowTest, GuideShowsAtStartWhenAsked)
{
    IniFile settings = SettingsFile();
    settings.WriteBool("Program", "ShowGuide", true);
    ASSERT_TRUE(settings.Save(root + "kivmail.ini"));
    Start();
    EXPECT_TRUE(View()->page().html.contains("(Click here to hide on start-up)"));
}

// The pictures for the documentation: the guide in the main window and the options window
// at its colours. Set KIVMAIL_SCREENSHOT_DIR to save them as "quick-guide.png" and
// "options.png".
TEST_F(CommandLinksWindowTest, Screenshots)
{
    IniFile settings = SettingsFile();
    // Fixed window geometry and pane sizes, with the address pane hidden, give the same picture on
    // each run.
    for (const auto& [key, value] : {std::pair{"Left", 0}, {"Top", 0}, {"Width", 1000}, {"Height", 720}})
        settings.WriteInteger("ApplicationWindow", key, value);
    settings.WriteInteger("Position", "IdxHeight", 120);
    settings.WriteInteger("Position", "MsgHeight", 480);
    settings.WriteBool("Position", "AdrVisible", false);
    ASSERT_TRUE(settings.Save(root + "kivmail.ini"));
    Start();
    window.action(MainCommand::QuickGuide)->trigger();
    // Events run so the guide is laid out before the grab.
    QCoreApplication::processEvents();
    const QPixmap guide = window.grab();

    QPixmap options;
    // The answer shows the options window and runs events so it is laid out, then grabs it and
    // rejects, so no settings change.
    answer = [&options](TfrmSettings& window) {
        window.show();
        QCoreApplication::processEvents();
        options = window.grab();
        return int(QDialog::Rejected);
    };
    parts->RunCommandLink("options/colors");
    ASSERT_FALSE(guide.isNull());
    ASSERT_FALSE(options.isNull());
    const QString folder = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    // Both pictures are always taken and checked; they are saved only when the variable names a
    // folder.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(guide.save(QDir(folder).filePath("quick-guide.png"), "PNG"));
        EXPECT_TRUE(options.save(QDir(folder).filePath("options.png"), "PNG"));
    }
}

}  // namespace
