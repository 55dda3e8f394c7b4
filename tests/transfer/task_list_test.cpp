/*
 * Tests a task list that runs account mail checks under a thread limit. The Tasks fixture turns
 * every started check, owner stop, finish and signal into one line of an events list, so a whole
 * run can be compared as text. Each test starts checks or adds tasks, then drives finishes, stops,
 * progress updates and run flags. It then checks the recorded order, the rows left, the overall
 * percentage, or the flags carried by runEnded. The starter registers an owner for each row it is
 * told to start, so a later stop reaches that row's owner.
 */
#include "transfer/activity_log.h"
#include "transfer/task_list.h"

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// A task list whose check starter, owners and signals write one line each into `events`.
struct Tasks {
    // Starter calls, owner stops, signals and Finish calls all append here in the order they
    // happen; tests compare the whole list.
    QStringList events;
    DateTimeText dateText;
    // Declared after dateText so it is built from an already constructed DateTimeText, since
    // members are initialised in declaration order.
    ActivityLog log{dateText};
    // The starter gets the account, row and delay of each check the list starts; it records them
    // and then gives that row an owner whose stop callback records the account.
    TaskList list{log, [this](const QString& account, int row, int delay) {
                      events << QString("start %1 row %2 delay %3").arg(account).arg(row).arg(delay);
                      // The account is captured by value because the stop callback can run long
                      // after the starter has returned.
                      list.SetOwner(row, [this, account] { events << "stop " + account; });
                  }};

    Tasks(int threadLimit, int threadDelay)
    {
        // Set before any check starts, so each case runs under its own limit and delay.
        list.SetCheckLimits(threadLimit, threadDelay);
        QObject::connect(&list, &TaskList::stoppedByUser, [this] { events << "stopped by user"; });
        QObject::connect(&list, &TaskList::runEnded, [this](const RunFlags&) { events << "run ended"; });
    }
    // Logs the finish before telling the list, so any check the finish starts appears after it in
    // events.
    void Finish(int row)
    {
        events << QString("finish %1").arg(row);
        list.FinishTask(row);
    }
};

// Builds a1..aN; a count of 5 gives a1, a2, a3, a4, a5.
QStringList Accounts(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QString("a%1").arg(i);
    return names;
}

}  // namespace

// Checks start within the thread limit, ThreadDelay apart within one hand-over; each finished
// check starts the next waiting one; the run ends after the last.
TEST(TaskList, StartsChecksWithinTheLimit)
{
    // In the first case one StartChecks call starts three checks at delays 0, 2 and 4, one
    // ThreadDelay apart. A check started by a finish gets delay 0 because it is its own hand-over.
    // A limit of 0 still runs one check at a time.
    const struct {
        const char* name;
        int limit;
        int delay;
        int accounts;
        QList<int> finishOrder;
        QStringList events;
    } cases[] = {
        {"limit 3, five accounts", 3, 2, 5, {1, 0, 2, 3, 4},
         {"start a1 row 0 delay 0", "start a2 row 1 delay 2", "start a3 row 2 delay 4", "finish 1",
          "start a4 row 3 delay 0", "finish 0", "start a5 row 4 delay 0", "finish 2", "finish 3", "finish 4",
          "run ended"}},
        {"limit 1, one after the other", 1, 5, 3, {0, 1, 2},
         {"start a1 row 0 delay 0", "finish 0", "start a2 row 1 delay 0", "finish 1", "start a3 row 2 delay 0",
          "finish 2", "run ended"}},
        {"limit above the accounts", 5, 1, 2, {1, 0},
         {"start a1 row 0 delay 0", "start a2 row 1 delay 1", "finish 1", "finish 0", "run ended"}},
        {"limit 0 still starts one", 0, 3, 2, {0, 1},
         {"start a1 row 0 delay 0", "finish 0", "start a2 row 1 delay 0", "finish 1", "run ended"}},
    };
    // A fresh Tasks per case, so no events, rows or open run carry over.
    for (const auto& c : cases) {
        Tasks tasks(c.limit, c.delay);
        tasks.list.StartChecks(Accounts(c.accounts));
        for (int row : c.finishOrder)
            tasks.Finish(row);
        // Comparing the full list checks the order of starts and finishes as well as their
        // content.
        EXPECT_EQ(tasks.events, c.events) << c.name;
        // Once the last finish is in, no run may be left open.
        EXPECT_FALSE(tasks.list.RunInProgress()) << c.name;
    }
}

// In each case the stoppedByUser signal comes first, then the owner's stop, then either the next
// waiting check or the run end. Stopping all drops checks that never started, so their owners are
// not called. A row past the end records nothing at all.
TEST(TaskList, StoppingTellsTheOwnerAndFinishesTheTask)
{
    const struct {
        const char* name;
        int limit;
        int accounts;
        // Applied once the checks have started and the start lines have been cleared.
        std::function<void(TaskList&)> stop;
        QStringList events;
    } cases[] = {
        {"the only task", 3, 1, [](TaskList& l) { l.StopTask(0); },
         {"stopped by user", "stop a1", "run ended"}},
        {"a middle row starts the next waiting check", 2, 3, [](TaskList& l) { l.StopTask(1); },
         {"stopped by user", "stop a2", "start a3 row 2 delay 0"}},
        {"all drops the waiting checks", 2, 4, [](TaskList& l) { l.StopAll(); },
         {"stopped by user", "stop a1", "stop a2", "run ended"}},
        {"a row past the end", 2, 1, [](TaskList& l) { l.StopTask(1); }, {}},
    };
    for (const auto& c : cases) {
        Tasks tasks(c.limit, 0);
        tasks.list.StartChecks(Accounts(c.accounts));
        // Drops the start lines, so only what the stop itself causes is compared.
        tasks.events.clear();
        c.stop(tasks.list);
        EXPECT_EQ(tasks.events, c.events) << c.name;
    }
}

// A stopped row stays stopped: the worker's late calls on it change nothing.
TEST(TaskList, LateCallsOfAStoppedWorkerDoNothing)
{
    Tasks tasks(3, 0);
    tasks.list.StartChecks({"a1", "a2"});
    EXPECT_TRUE(tasks.list.IsRunning(0));
    // Stopping row 0 calls its owner and takes it out of the running rows.
    tasks.list.StopTask(0);
    EXPECT_FALSE(tasks.list.IsRunning(0));
    // An update from the stopped worker must neither revive the row nor change it.
    tasks.list.UpdateTask(0, "late", 50, "late");
    tasks.events.clear();
    // The worker's own finish after the stop is logged by the fixture but starts nothing, since a2
    // is already running under limit 3.
    tasks.Finish(0);
    EXPECT_EQ(tasks.events, QStringList{"finish 0"});
    // Only a2's row remains, still at 0 percent and its starting text, so the late update left no
    // trace.
    EXPECT_EQ(tasks.list.Rows(), (QList<TaskRow>{{"Checking mail for a2", 0, "Starting..."}}));
    tasks.Finish(1);
    // A second finish of the same row must not end the run again.
    tasks.Finish(1);
    EXPECT_EQ(tasks.events.count("run ended"), 1);
}

// (finished tasks × 100 + running positions) / tasks, rounded, moving only forward, at most 100.
TEST(TaskList, OverallProgressOnlyMovesForward)
{
    // Worked through: two rows at 50 and 0 give (0 + 50 + 0) / 2 = 25. At 50 and 15 the sum is 65,
    // and 65 / 2 = 32.5 rounds to 33. Lowering row 0 to 10 would give 12.5, so 33 is kept. Row 1
    // at 250 counts as 100, giving (40 + 100) / 2 = 70. Finishing row 0 gives (100 + 100) / 2 =
    // 100. Row 1 back at 0 would give 50, so 100 stays.
    const struct {
        int row;  // -1 adds a task
        int percent;  // -1 finishes the row
        int overall;
    } steps[] = {
        {-1, 0, 0}, {-1, 0, 0}, {0, 50, 25}, {1, 15, 33}, {0, 10, 33}, {0, 40, 33},
        {1, 250, 70}, {0, -1, 100}, {1, 0, 100},
    };
    Tasks tasks(3, 0);
    for (const auto& step : steps) {
        if (step.row < 0)
            tasks.list.AddTask("send");
        else if (step.percent < 0)
            tasks.list.FinishTask(step.row);
        else
            tasks.list.UpdateTask(step.row, "send", step.percent, "on");
        EXPECT_EQ(tasks.list.OverallProgress(), step.overall) << step.row << " " << step.percent;
    }
    // The finished row is gone from Rows; the other row shows its last update, 0 percent, although
    // the overall value stayed at 100.
    EXPECT_EQ(tasks.list.Rows(), (QList<TaskRow>{{"send", 0, "on"}}));
}

// Flags noted during a run go out with that run's runEnded and are then reset, so the next run,
// which notes nothing, ends with default flags.
TEST(TaskList, RunFlagsGoWithTheRunAndStartClear)
{
    Tasks tasks(3, 0);
    QList<RunFlags> ended;
    QObject::connect(&tasks.list, &TaskList::runEnded, [&ended](const RunFlags& flags) { ended << flags; });

    tasks.list.StartChecks({"a1", "a2"});
    // The first call's true survives the second call's false in the final newMail value.
    tasks.list.NoteNewMail(true, false);
    tasks.list.NoteNewMail(false, false);
    tasks.list.NoteRisky(true);
    tasks.list.FinishTask(0);
    tasks.list.NoteRisky(false);  // the last check to end decides
    tasks.list.NoteErrors();
    tasks.list.FinishTask(1);

    // A run made by AddTask rather than StartChecks still ends with runEnded when its only task
    // finishes.
    tasks.list.AddTask("Sending queued messages");
    tasks.list.FinishTask(0);
    ASSERT_EQ(ended.size(), 2);
    EXPECT_EQ(ended[0], (RunFlags{.newMail = true, .sound = true, .alert = false, .errors = true, .risky = false}));
    EXPECT_EQ(ended[1], RunFlags{});
}

// The comparison skips the log's first line and expects the run's lines after it, in order.
TEST(TaskList, RunLogsGoIntoTheActivityLog)
{
    Tasks tasks(3, 0);
    tasks.list.AppendRunLog({"<li>one<br>", "<li>two<br>"});
    EXPECT_EQ(tasks.log.lines().mid(1), (QStringList{"<li>one<br>", "<li>two<br>"}));
}
