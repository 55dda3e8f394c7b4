/*
 * Tests MailRuns, which starts and ends check and send runs. FakeRunWindow records each window
 * call as one text line, and the MailRunLinks lambdas built in Make record each link call into
 * `events`. FakeDialUp offers a one-entry phone book whose dialling always throws. Each test
 * adjusts settings, accounts and flags, builds the runs with Make, drives them through CheckMail,
 * SendQueued, FinishAll and the like, and compares the recorded lines. Make moves `dialUp` into
 * the new MailRuns, so every table loop hands the fixture a fresh SystemDialUp before its next
 * case.
 */
#include "app/mail_runs.h"

#include "app/settings.h"
#include "platform/dial_up.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace kiv;

namespace {

using Tray = RunWindow::TrayAnimation;

// Records what the runs ask of the main window, one line per call.
class FakeRunWindow : public RunWindow {
public:
    // Booleans are formatted by arg as 0 or 1 and tray animations as their integer value, so tests
    // compare against lines such as "busy 0" or "tray 2".
    QStringList calls;
    // Keeps only the latest status text, so a test sees the final status while `calls` keeps every
    // step.
    QString status;
    // Returned by ActivityWindowVisible. ShowActivityWindow only records its call and never
    // changes this flag, so it stays false unless a test sets it.
    bool activityVisible = false;

    void SetBusyLook(bool busy) override { calls << QString("busy %1").arg(busy); }
    void SetStatusText(const QString& text) override
    {
        status = text;
        calls << "status " + text;
    }
    void SetRunProgress(int percent, bool showText) override { calls << QString("progress %1 %2").arg(percent).arg(showText); }
    void SetTaskStatus(const QString& text) override { calls << "task status " + text; }
    bool ActivityWindowVisible() const override { return activityVisible; }
    void ShowActivityWindow(bool show) override { calls << QString("activity window %1").arg(show); }
    void ShowLogPage() override { calls << "log page"; }
    void ShowHint(const QString& text) override { calls << "hint " + text; }
    void SetTrayAnimation(TrayAnimation animation) override { calls << QString("tray %1").arg(int(animation)); }
    void PlaySound(const QString& file) override { calls << "sound " + file; }
    void ShowNewMailAlert() override { calls << "alert"; }
    void ClearNewMailTags() override { calls << "clear tags"; }
    void CloseMainWindow() override { calls << "close window"; }
};

// A phone book with one entry, connected or not; dialling and hanging up are recorded.
class FakeDialUp : public DialUpService {
public:
    // Points at a list owned by the test, which reads the dial and hang-up lines from it.
    QStringList* events;
    // The connected entries that ActiveConnections reports; dialling never adds to them.
    QStringList active;
    FakeDialUp(QStringList* log, QStringList connected) : events(log), active(std::move(connected)) {}
    QStringList Entries() const override { return {"Provider"}; }
    QStringList ActiveConnections() const override { return active; }
    // Records the entry and password, then throws, so every dial fails; the "entry not connected"
    // case in DialUpAroundACheck still expects a hang-up after it.
    void Dial(const QString& entry, const QString& password) override
    {
        *events << "dial " + entry + " " + password;
        throw std::runtime_error("busy line");
    }
    void HangUp(const QString& entry) override { *events << "hang up " + entry; }
};

class MailRunsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Kept with a trailing slash because MailRuns and the sound test join file names onto it
    // directly.
    QString root = dir.path() + "/";
    FakeRunWindow window;
    Settings settings;
    DateTimeText dateText;
    // Two marked accounts and one unmarked, so a plain check by the user starts rows 0 and 1 only.
    QList<AccountMark> accounts{{"home", true}, {"work", true}, {"old", false}};
    // Returned by the startSend link, letting a test choose whether a send actually starts.
    bool sendStarts = true;
    bool sendOnStart = false;
    QStringList events;  // what the runs did through their links
    // Moved into MailRuns by Make, which leaves this pointer empty until a test refills it.
    std::unique_ptr<DialUpService> dialUp = SystemDialUp();
    std::unique_ptr<MailRuns> runs;

    void SetUp() override { test::CoreApplication(); }

    // Every call replaces the previous MailRuns with one built on the fixture's current window,
    // settings, root and links.
    MailRuns& Make()
    {
        MailRunLinks links;
        links.accounts = [this] { return accounts; };
        links.startCheck = [this](const QString& account, int row, int delay) {
            events << QString("check %1 row %2 delay %3").arg(account).arg(row).arg(delay);
        };
        links.startSend = [this](bool automatic) {
            events << QString("send %1").arg(automatic);
            return sendStarts;
        };
        links.launch = [this](const QString& program, const QStringList& arguments) {
            events << "launch " + program + " | " + arguments.join(" | ");
            return true;
        };
        // std::exchange returns the flag and clears it, so a pending send on start is handed over
        // once and tests can see that it was taken.
        links.takeSendOnStart = [this] { return std::exchange(sendOnStart, false); };
        links.closeWhenAsked = [this] { events << "close when asked"; };
        links.cancelQuitWhenDone = [this] { events << "cancel quit"; };
        runs = std::make_unique<MailRuns>(window, settings, dateText, root, std::move(links), std::move(dialUp));
        return *runs;
    }

    // Every running task finishes, as the workers do at their end.
    void FinishAll()
    {
        // Finishes rows 0, 1, 2 and on in turn until no task is left; a check of two accounts adds
        // rows 0 and 1, so two passes end it.
        for (int row = 0; runs->tasks().HasTasks(); ++row)
            runs->tasks().FinishTask(row);
    }

    // The calls of the kinds a test looks at, without the grid's progress and status updates.
    QStringList Calls() const
    {
        // Progress and task status lines come from every grid update, so leaving them out keeps
        // expected lists short and stable.
        QStringList kept;
        for (const QString& call : window.calls) {
            if (!call.startsWith("progress") && !call.startsWith("task status"))
                kept << call;
        }
        return kept;
    }
};

}  // namespace

TEST_F(MailRunsTest, CheckMailPicksTheAccountsOrSaysWhyNot)
{
    const QList<AccountMark> none;
    const QList<AccountMark> unmarked{{"home", false}, {"work", false}};
    // `given` holds the names passed to CheckMail, `events` the expected link calls and `hints`
    // the expected hint lines. For example, accounts b, x and a with b and a marked start b on row
    // 0 and a on row 1, and the status counts 2 accounts; named accounts are checked whether they
    // are marked or not.
    const struct {
        const char* name;
        QList<AccountMark> accounts;
        QStringList given;
        CheckMode mode;
        bool started;
        QStringList events;
        QStringList hints;
        QString status;
    } cases[] = {
        {"marked ones in file order", {{"b", true}, {"x", false}, {"a", true}}, {}, CheckMode::User, true,
         {"check b row 0 delay 0", "check a row 1 delay 0"}, {}, "Checking mail for 2 accounts..."},
        {"given names, marked or not", unmarked, {"work"}, CheckMode::User, true, {"check work row 0 delay 0"}, {},
         "Checking mail for work..."},
        {"no accounts, by the user", none, {}, CheckMode::User, false, {}, {"hint No accounts have been setup"}, ""},
        {"no accounts, by the program", none, {}, CheckMode::Program, false, {}, {"hint No accounts have been setup"}, ""},
        {"no accounts, by the timer", none, {}, CheckMode::Automatic, false, {}, {}, ""},
        {"none marked, by the user", unmarked, {}, CheckMode::User, false, {},
         {"hint No account marked to check\r - press F3 to change"}, ""},
        {"none marked, by the program", unmarked, {}, CheckMode::Program, false, {}, {}, ""},
        {"none marked, by the timer", unmarked, {}, CheckMode::Automatic, false, {}, {}, ""},
    };
    // Each case resets the account list, the recorder and the events, then builds new runs, so no
    // case sees another's calls.
    for (const auto& c : cases) {
        accounts = c.accounts;
        window = FakeRunWindow();
        events.clear();
        Make();
        EXPECT_EQ(runs->CheckMail(c.given, c.mode), c.started) << c.name;
        EXPECT_EQ(runs->checking(), c.started) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(window.calls.filter(QRegularExpression("^hint ")), c.hints) << c.name;
        EXPECT_EQ(window.status, c.status) << c.name;
        // New-mail tags are cleared for checks by the user or the program, even when nothing
        // starts, but never for timer checks.
        EXPECT_EQ(window.calls.contains("clear tags"), c.mode != CheckMode::Automatic) << c.name;
        // The check-mail tray animation appears only when a check actually started.
        EXPECT_EQ(window.calls.contains(QString("tray %1").arg(int(Tray::CheckMail))), c.started) << c.name;
        dialUp = SystemDialUp();
    }
}

// What the end of a check does, after the first check's tasks have all finished.
TEST_F(MailRunsTest, EndOfRunSteps)
{
    // The sound is written under `root`, so the relative name "ding.wav" is expected to resolve to
    // it; "gone.wav" is never written and produces no sound line.
    const QString sound = root + "ding.wav";
    ASSERT_TRUE(test::WriteFile(sound, "RIFF"));
    const int none = int(Tray::None);
    const int newMail = int(Tray::NewMail);
    // `set` adjusts settings before the runs are built, and `report` marks outcomes on the task
    // rows before they finish.
    const struct {
        const char* name;
        std::function<void(Settings&)> set;
        QStringList given;
        std::function<void(TaskRows&)> report;
        bool sendStarts;
        bool sendOnStart;
        QStringList calls;
        QStringList events;
    } cases[] = {
        {"nothing new", [](Settings&) {}, {}, [](TaskRows&) {}, true, false,
         {"busy 0", "status No new mail.", QString("tray %1").arg(none)}, {"close when asked"}},
        {"errors, to the front", [](Settings&) {}, {}, [](TaskRows& t) { t.NoteErrors(); }, true, false,
         {"busy 0", "status No new mail.", "log page", "status Error occurred, check the error log.",
          "activity window 1", QString("tray %1").arg(none)},
         {"close when asked"}},
        {"errors, not to the front", [](Settings& s) { s.program.errorsToFront = false; }, {},
         [](TaskRows& t) { t.NoteErrors(); }, true, false,
         {"busy 0", "status No new mail.", "log page", "status Error occurred, check the error log.",
          QString("tray %1").arg(none)},
         {"close when asked"}},
        {"new mail with the built-in sound and the alert", [](Settings&) {}, {},
         [](TaskRows& t) { t.NoteNewMail(true, true); }, true, false,
         {"busy 0", "status You have new mail.", QString("tray %1").arg(newMail), "sound ", "alert"},
         {"close when asked"}},
        {"new mail, the user's sound",
         [sound](Settings& s) {
             s.program.userSound = true;
             s.program.soundFile = "ding.wav";
         },
         {}, [](TaskRows& t) { t.NoteNewMail(true, false); }, true, false,
         {"busy 0", "status You have new mail.", QString("tray %1").arg(newMail), "sound " + sound},
         {"close when asked"}},
        {"new mail, the user's sound is missing",
         [](Settings& s) {
             s.program.userSound = true;
             s.program.soundFile = "gone.wav";
         },
         {}, [](TaskRows& t) { t.NoteNewMail(true, false); }, true, false,
         {"busy 0", "status You have new mail.", QString("tray %1").arg(newMail)}, {"close when asked"}},
        {"send after the check", [](Settings& s) { s.mail.sendOnCheck = true; }, {}, [](TaskRows&) {}, true, false,
         {"busy 0", "status No new mail.", "busy 1", QString("tray %1").arg(none)}, {"send 1"}},
        {"no send after a check of named accounts", [](Settings& s) { s.mail.sendOnCheck = true; }, {"home"},
         [](TaskRows&) {}, true, false, {"busy 0", "status No new mail.", QString("tray %1").arg(none)},
         {"close when asked"}},
        {"send on start", [](Settings&) {}, {"home"}, [](TaskRows&) {}, true, true,
         {"busy 0", "status No new mail.", "busy 1", QString("tray %1").arg(none)}, {"send 1"}},
        {"send with nothing to send", [](Settings& s) { s.mail.sendOnCheck = true; }, {}, [](TaskRows&) {}, false,
         false, {"busy 0", "status No new mail.", QString("tray %1").arg(none)}, {"send 1", "close when asked"}},
        {"virus scanner",
         [](Settings& s) {
             s.program.virusScan = true;
             s.program.virusScanner = "clamscan";
             // The expected launch line shows the quoted part kept as one argument without its
             // quotes: "My Files/Attach" after "--quiet".
             s.program.virusParam = "--quiet \"My Files/Attach\"";
         },
         {}, [](TaskRows& t) { t.NoteRisky(true); }, true, false,
         {"busy 0", "status No new mail.", QString("tray %1").arg(none)},
         {"close when asked", "launch clamscan | --quiet | My Files/Attach"}},
        {"virus scanner off",
         [](Settings& s) { s.program.virusScanner = "clamscan"; }, {}, [](TaskRows& t) { t.NoteRisky(true); }, true,
         false, {"busy 0", "status No new mail.", QString("tray %1").arg(none)}, {"close when asked"}},
    };
    // Window calls and events are cleared after CheckMail, so only the steps at the end of the run
    // are compared. Where a send starts, "close when asked" is missing from the expected events;
    // where startSend returns false, it follows the send call.
    for (const auto& c : cases) {
        settings = Settings();
        c.set(settings);
        sendStarts = c.sendStarts;
        sendOnStart = c.sendOnStart;
        Make();
        ASSERT_TRUE(runs->CheckMail(c.given, CheckMode::User)) << c.name;
        c.report(runs->tasks());
        window.calls.clear();
        events.clear();
        FinishAll();
        EXPECT_EQ(Calls(), c.calls) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_FALSE(runs->checking()) << c.name;
        // The send-on-start flag is taken in every case. In the "send on start" case it makes a
        // send start even after a check of named accounts, which sendOnCheck alone does not.
        EXPECT_FALSE(sendOnStart) << c.name;
        dialUp = SystemDialUp();
    }
}

// With ErrorsWhileOnline the activity window shows during a check and gets back its former state.
TEST_F(MailRunsTest, ActivityWindowWhileOnline)
{
    // The activity window starts hidden (activityVisible is false), so exactly one call hiding it
    // again is expected at the end.
    settings.program.errorsWhileOnline = true;
    Make();
    ASSERT_TRUE(runs->CheckMail({}, CheckMode::User));
    EXPECT_TRUE(window.calls.contains("activity window 1"));
    window.calls.clear();
    FinishAll();
    EXPECT_EQ(window.calls.filter("activity window"), QStringList{"activity window 0"});
}

TEST_F(MailRunsTest, CheckTimerRunsOnlyBetweenRuns)
{
    const struct {
        bool autoCheck;
        int minutes;
        bool active;
    } cases[] = {{true, 5, true}, {true, 0, false}, {false, 5, false}, {true, 100000, true}};
    for (const auto& c : cases) {
        settings.mail.autoCheck = c.autoCheck;
        settings.mail.autoCheckTime = c.minutes;
        Make().ApplyCheckTimer();
        EXPECT_EQ(runs->checkTimer().isActive(), c.active) << c.minutes;
        if (c.active) {
            EXPECT_EQ(runs->checkTimer().interval(), std::min(c.minutes, INT_MAX / 60000) * 60000);
        }
        dialUp = SystemDialUp();
    }

    // Uses the runs from the last case, whose timer is active; the timer stops for a check and for
    // a send and restarts at each run's end.
    ASSERT_TRUE(runs->CheckMail({}, CheckMode::User));
    EXPECT_FALSE(runs->checkTimer().isActive());
    FinishAll();
    EXPECT_TRUE(runs->checkTimer().isActive());
    ASSERT_TRUE(runs->SendQueued(false));
    EXPECT_FALSE(runs->checkTimer().isActive());
    runs->SendRunEnded();
    EXPECT_TRUE(runs->checkTimer().isActive());
}

TEST_F(MailRunsTest, TimerTickChecksOnlyWhenOnlineAndIdle)
{
    // Offline, a timer tick starts nothing, but a check by hand still runs.
    settings.program.onLine = false;
    Make();
    EXPECT_FALSE(runs->AutoCheckTick());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(runs->CheckMail({}, CheckMode::User));  // a check by hand still runs
    FinishAll();

    runs->ToggleOnline();
    // The fixture's settings change, so MailRuns works on this same Settings object.
    EXPECT_TRUE(settings.program.onLine);
    events.clear();
    window.calls.clear();
    EXPECT_TRUE(runs->AutoCheckTick());
    EXPECT_EQ(events, (QStringList{"check home row 0 delay 0", "check work row 1 delay 0"}));
    EXPECT_FALSE(window.calls.contains("clear tags"));
    // A tick while the check runs starts nothing more and returns false.
    EXPECT_FALSE(runs->AutoCheckTick());  // a tick during the check
    EXPECT_EQ(events.size(), 2);
}

TEST_F(MailRunsTest, StoppingByHandKeepsTheProgramOpenAndSendsNothing)
{
    settings.mail.sendOnCheck = true;
    sendOnStart = true;
    Make();
    ASSERT_TRUE(runs->CheckMail({}, CheckMode::User));
    events.clear();
    runs->StopAll();
    // Stopping cancels a pending quit and then asks to close, with no send even though sendOnCheck
    // and send on start are both set.
    EXPECT_EQ(events, (QStringList{"cancel quit", "close when asked"}));
    EXPECT_FALSE(runs->checking());
    EXPECT_FALSE(sendOnStart);
}

// A send run closes the program once, whether its row or its end is reported first.
TEST_F(MailRunsTest, SendRunEndClosesOnce)
{
    // Both orders of the task row finishing and the run end being reported must produce exactly
    // one close request.
    for (bool rowFirst : {true, false}) {
        Make();
        ASSERT_TRUE(runs->SendQueued(true));
        EXPECT_FALSE(runs->SendQueued(true));  // ignored while the send runs
        // The test adds the send row itself, as the sending worker would.
        const int row = runs->tasks().AddTask("Sending queued messages");
        if (rowFirst)
            runs->tasks().FinishTask(row);
        runs->SendRunEnded();
        if (!rowFirst)
            runs->tasks().FinishTask(row);
        EXPECT_EQ(events, (QStringList{"send 1", "close when asked"})) << rowFirst;
        EXPECT_EQ(window.calls.filter("busy").last(), "busy 0") << rowFirst;
        events.clear();
        dialUp = SystemDialUp();
    }
}

// Dialling happens only where the program has a phone book and the entry is not connected
// already, and only the program's own connection is hung up.
TEST_F(MailRunsTest, DialUpAroundACheck)
{
    const struct {
        const char* name;
        bool hasPhoneBook;
        QStringList connected;
        QStringList events;
    } cases[] = {
        {"no phone book", false, {}, {}},
        {"entry connected by another program", true, {"Provider"}, {}},
        {"entry not connected", true, {}, {"dial Provider secret", "hang up Provider"}},
    };
    for (const auto& c : cases) {
        // Set anew on each pass; the password is expected in the dial line, "dial Provider
        // secret".
        settings.mail.autoDial = settings.mail.autoHangup = true;
        settings.mail.ras = "Provider";
        settings.mail.dialUpPass = "secret";
        QStringList dialEvents;
        // Without a phone book the fixture's SystemDialUp stays in place and dialEvents stays
        // empty, so the status line check is what shows that no dialling happened.
        if (c.hasPhoneBook)
            dialUp = std::make_unique<FakeDialUp>(&dialEvents, c.connected);
        Make();
        ASSERT_TRUE(runs->CheckMail({}, CheckMode::User));
        FinishAll();
        EXPECT_EQ(dialEvents, c.events) << c.name;
        EXPECT_EQ(window.calls.contains("status Dialing service provider..."), !c.events.isEmpty()) << c.name;
        dialUp = SystemDialUp();
    }
}

// The status bar shows the status of the only task, and the run's progress with its text.
TEST_F(MailRunsTest, StatusBarFollowsTheTasks)
{
    Make();
    ASSERT_TRUE(runs->CheckMail({"home"}, CheckMode::User));
    TaskList& tasks = runs->tasks();
    // With a single task, its detail text and its progress with text go straight to the status
    // bar.
    tasks.UpdateTask(0, "Checking home", 40, "1 of 2 (from Ann)");
    EXPECT_EQ(window.calls.filter("task status").last(), "task status 1 of 2 (from Ann)");
    EXPECT_EQ(window.calls.filter("progress").last(), "progress 40 1");
    // With two tasks the task status is blanked, and the progress stays at 40 rather than dropping
    // for the new row.
    const int send = tasks.AddTask("Sending queued messages");
    EXPECT_EQ(window.calls.filter("task status").last(), "task status ");
    EXPECT_EQ(window.calls.filter("progress").last(), "progress 40 1");  // never backwards
    tasks.FinishTask(0);
    // Only the send row is left, and its initial status text is shown.
    EXPECT_EQ(window.calls.filter("task status").last(), "task status Starting...");
    tasks.FinishTask(send);
    EXPECT_EQ(window.calls.filter("task status").last(), "task status ");
    // With no tasks left, the progress returns to 0 without text.
    EXPECT_EQ(window.calls.filter("progress").last(), "progress 0 0");
}

// A composer's immediate send: busy look, sending animation and dial-up while it runs; a
// failure brings the log page forward (in front only with ErrorsToFront); a check running
// meanwhile keeps the busy look at the send's end.
TEST_F(MailRunsTest, ImmediateSendAroundTheComposersWorker)
{
    const struct {
        const char* name;
        bool failed;
        bool errorsToFront;
        bool checkRunning;
        QStringList endCalls;
    } cases[] = {
        {"sent", false, true, false, {"busy 0", "tray 0"}},
        {"failed, log in front", true, true, false, {"busy 0", "tray 0", "log page", "activity window 1"}},
        {"failed, log left behind", true, false, false, {"busy 0", "tray 0", "log page"}},
        {"sent while a check runs", false, true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.mail.autoDial = settings.mail.autoHangup = true;
        settings.mail.ras = "Provider";
        settings.program.errorsToFront = c.errorsToFront;
        QStringList dialEvents;
        dialUp = std::make_unique<FakeDialUp>(&dialEvents, QStringList{});
        Make();
        if (c.checkRunning) {
            ASSERT_TRUE(runs->CheckMail({}, CheckMode::User));
        }
        window.calls.clear();
        runs->ImmediateSendStarted();
        // At the start of a send the busy look is set and tray value 2 is expected, whether or not
        // a check runs.
        EXPECT_EQ(Calls().filter(QRegularExpression("^(busy|tray)")), (QStringList{"busy 1", "tray 2"}));
        window.calls.clear();
        runs->ImmediateSendEnded(c.failed);
        // While a check runs, the send's end changes neither the busy look nor the tray, and it
        // brings no log forward.
        EXPECT_EQ(Calls().filter(QRegularExpression("^(busy|tray|log|activity)")), c.endCalls);
        // The password is empty here because dialUpPass is never set. The line is dialled once
        // even when the check dialled first, and it is hung up only when no check still needs it.
        const QStringList dialled = c.checkRunning ? QStringList{"dial Provider "}
                                                   : QStringList{"dial Provider ", "hang up Provider"};
        EXPECT_EQ(dialEvents, dialled);
        window.calls.clear();
        dialUp = SystemDialUp();
    }
}
