/*
 * Tests the incoming-mail assistants. ProcessFilter decides whether one compiled filter fires on a
 * message and whether the run may go on. AssistantRun applies a list of filters in order to one
 * message, and ProgramAssistants builds such a run from its stored lists for each message.
 * FakeActions stands in for storing, script running and logging, recording each call so the tests
 * can check which mailboxes were written, with which options, and which scripts ran. A filter that
 * fires can change the message, or stop the run by moving it, deleting it or with the stop action.
 */
#include "automation/assistant_run.h"
#include "automation/program_assistants.h"
#include "mime/header_routines.h"
#include "mime/message.h"
#include "test_support.h"
#include "transfer/prepare_queued.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

namespace kiv::test {
namespace {

// Records every Store, RunScript and Log call. A store fails only for mailboxes listed in failing,
// and the script hook, when set, lets a test change the message or the assistant lists during a
// run.
class FakeActions : public AssistantActions {
public:
    StoreResult Store(TmsMessage&, const QString& mailbox, const StoreOptions& options) override
    {
        stored.append(mailbox);
        lastOptions = options;
        StoreResult result;
        result.ok = !failing.contains(mailbox);
        // The error text is set whether or not the store succeeds, so tests can find it in the log
        // after a failure.
        result.error = u"disk full"_qs;
        return result;
    }
    void RunScript(const QString& name, TmsMessage& message, bool) override
    {
        scripts.append(name);
        if (script)
            script(message);
    }
    void Log(const QString& text) override { log.append(text); }

    QStringList stored;
    QStringList failing;
    StoreOptions lastOptions;
    QStringList scripts;
    std::function<void(TmsMessage&)> script;
    QStringList log;
};

// The message every match case runs on: one recipient with a name, and a sender with an empty
// name. It also has three raw header lines, one holding a quoted item with a comma, and one body
// line.
TmsMessage Sample()
{
    TmsMessage message;
    message.Subject = u"Invoice 42"_qs;
    message.Recipients.AddAddress(u"ann@example.org"_qs, u"Ann"_qs);
    message.Sender = {QString(), u"bob@example.net"_qs};
    message.Headers = {u"Subject: Invoice 42"_qs, u"X-Spam: yes, \"a, b\""_qs, u"Status: R"_qs};
    message.Body.append(u"hello there"_qs);
    return message;
}

TFilter Stop(const QString& header, const QString& text)
{
    // The action " STOP " keeps its spaces and capitals, and the cases below show it still stops
    // the run when the filter fires.
    return TFilter{text, header, u" STOP "_qs, u"this message"_qs, QString(), false, false};
}

struct MatchCase {
    const char* name;
    TFilter filter;
    const char* account;
    bool fires;
};

// Takes the filter by value, so each case changes only its own copy.
TFilter With(TFilter filter, const std::function<void(TFilter&)>& change)
{
    change(filter);
    return filter;
}

// Which assistants fire on the sample message; a "stop" assistant that fires stops the run.
TEST(ProcessFilterTest, WhenAnAssistantFires)
{
    // NotFound makes a filter fire when the text is absent. A missing header or an empty search
    // text then fires, while without it they never do.
    const auto notFound = [](TFilter& f) { f.NotFound = true; };
    // CaseSensitive makes "invoice" miss the subject "Invoice 42" while "Invoice" still matches;
    // by default INVOICE matches too.
    const auto exactCase = [](TFilter& f) { f.CaseSensitive = true; };
    // Each case names the account the message came from. fires is true when the filter stops the
    // run, which ProcessFilter reports by returning false.
    const MatchCase cases[] = {
        {"subject ignoring case", Stop(u"Subject"_qs, u"INVOICE"_qs), "", true},
        {"subject with case", With(Stop(u"subject"_qs, u"invoice"_qs), exactCase), "", false},
        {"subject with matching case", With(Stop(u"subject"_qs, u"Invoice"_qs), exactCase), "", true},
        {"missing header, if not found", With(Stop(u"X-Missing"_qs, u"x"_qs), notFound), "", true},
        {"missing header, if found", Stop(u"X-Missing"_qs, u"x"_qs), "", false},
        {"empty search text", Stop(u"subject"_qs, QString()), "", false},
        {"empty search text, if not found", With(Stop(u"subject"_qs, QString()), notFound), "", true},
        {"to ends in a separator", Stop(u"to"_qs, u", "_qs), "", true},
        {"to with the name", Stop(u"to"_qs, u"\"ann\" <ann@"_qs), "", true},
        {"cc without entries", Stop(u"cc"_qs, u", "_qs), "", false},
        {"from has no separator", Stop(u"from"_qs, u", "_qs), "", false},
        {"from bare address", Stop(u"from"_qs, u"bob@example.net"_qs), "", true},
        {"body lines end in CR LF", Stop(u"%body%"_qs, u"there\r\n"_qs), "", true},
        {"raw headers", Stop(u"%headers%"_qs, u"status: r\r\n"_qs), "", true},
        {"header items end in CR LF", Stop(u"x-spam"_qs, u"yes\r\n"_qs), "", true},
        {"header items trimmed", Stop(u"x-spam"_qs, u"b\"\r\n"_qs), "", false},
        {"account matches", With(Stop(u"subject"_qs, u"42"_qs), [](TFilter& f) { f.Account = u"Work"_qs; }), "wORK", true},
        {"other account", With(Stop(u"subject"_qs, u"42"_qs), [](TFilter& f) { f.Account = u"Work"_qs; }), "Home", false},
        {"blank account is every account", With(Stop(u"subject"_qs, u"42"_qs), [](TFilter& f) { f.Account = u" "_qs; }), "Home", true},
        {"unknown action never stops", With(Stop(u"subject"_qs, u"42"_qs), [](TFilter& f) { f.Action = u"explode"_qs; }), "", false},
    };
    for (const MatchCase& c : cases) {
        // A fresh Sample and FakeActions for each case keep one case's changes out of the next.
        TmsMessage message = Sample();
        FakeActions actions;
        // The cases show what is searched. The To text ends in a separator and holds the name in
        // quotes before the address, matched case-insensitively, while an empty Cc and the single
        // From address give no separator. Body lines and each header item are searched with CR LF
        // after them, and the account matches without regard to case, a blank one matching any.
        const bool goOn = ProcessFilter(message, CompileFilter(c.filter), QString::fromUtf8(c.account), true, actions);
        EXPECT_EQ(goOn, !c.fires) << c.name;
    }
}

// A filter on the subject containing "invoice", which matches Sample, with the given action and
// target.
TFilter Store(const char* action, const QString& target)
{
    return TFilter{u"invoice"_qs, u"subject"_qs, QString::fromUtf8(action), target, QString(), false, false};
}

// Counts Status lines in any letter case, to show that marking deleted leaves exactly one.
int StatusLineCount(const TmsMessage& message)
{
    int count = 0;
    for (const QString& line : message.Headers)
        count += line.startsWith(u"status:"_qs, Qt::CaseInsensitive) ? 1 : 0;
    return count;
}

// Copy to A, move to B, copy to C: A and B receive it, C never, and it is marked deleted.
TEST(FilterMessageTest, MoveStopsAndMarksDeleted)
{
    TmsMessage message = Sample();
    // A second, lower-case Status line is added; after the run the two are merged into one holding
    // DR.
    message.Headers.append(u"status: O"_qs);
    FakeActions actions;
    AssistantRun run({Store("copy", u"A"_qs), Store("move", u"B"_qs), Store("copy", u"C"_qs)}, true, actions);
    EXPECT_FALSE(run.FilterMessage(message, u"acct"_qs));
    EXPECT_EQ(actions.stored, (QStringList{u"A"_qs, u"B"_qs}));
    // These are the options of the last store, the move to B.
    EXPECT_TRUE(actions.lastOptions.tag);
    EXPECT_TRUE(actions.lastOptions.useAccountPassword);
    EXPECT_FALSE(actions.lastOptions.fallbackToIn);
    EXPECT_EQ(StatusLineCount(message), 1);
    EXPECT_EQ(StatusLetters(message), u"DR"_qs);
}

// A move whose store fails leaves the message undeleted, so the caller keeps it.
TEST(FilterMessageTest, FailedMoveKeepsTheMessage)
{
    TmsMessage message = Sample();
    FakeActions actions;
    actions.failing = {u"B"_qs};
    // With the move to B failing, the run still ends before C, and the status keeps only R, so the
    // message is not deleted.
    AssistantRun run({Store("move", u"B"_qs), Store("copy", u"C"_qs)}, false, actions);
    EXPECT_FALSE(run.FilterMessage(message, QString()));
    EXPECT_EQ(actions.stored, QStringList{u"B"_qs});
    EXPECT_EQ(StatusLetters(message), u"R"_qs);
    ASSERT_EQ(actions.log.size(), 1);
    // The failure is logged once, with the error text the store returned.
    EXPECT_TRUE(actions.log[0].contains(u"disk full"_qs));
}

TEST(FilterMessageTest, MarkAndAccountReplaceEveryLine)
{
    TmsMessage message = Sample();
    message.Headers << u"X-Mark: 1"_qs << u"x-mark: 2"_qs << u"X-Account: old"_qs;
    FakeActions actions;
    AssistantRun run({Store("mark", u"5"_qs), Store("account", u"New"_qs)}, true, actions);
    // Neither mark nor account stops the run. Every X-Mark line, in any letter case, is replaced
    // by a single X-Mark: 5, and likewise for X-Account.
    EXPECT_TRUE(run.FilterMessage(message, QString()));
    EXPECT_EQ(message.Headers.filter(u"x-mark"_qs, Qt::CaseInsensitive), QStringList{u"X-Mark: 5"_qs});
    EXPECT_EQ(message.Headers.filter(u"x-account"_qs, Qt::CaseInsensitive), QStringList{u"X-Account: New"_qs});
}

// A script that deletes the message stops the run; one that does not lets it go on.
TEST(FilterMessageTest, ScriptThatDeletesStops)
{
    for (const bool deletes : {true, false}) {
        TmsMessage message = Sample();
        FakeActions actions;
        // A status of Rd counts as deleted with a lower-case d, so the copy to C never runs; with
        // R the run reaches it.
        actions.script = [deletes](TmsMessage& m) { ReplaceHeader(m, u"Status"_qs, deletes ? u"Rd"_qs : u"R"_qs); };
        AssistantRun run({Store("script", u"tidy"_qs), Store("copy", u"C"_qs)}, true, actions);
        EXPECT_EQ(run.FilterMessage(message, QString()), !deletes);
        EXPECT_EQ(actions.scripts, QStringList{u"tidy"_qs});
        EXPECT_EQ(actions.stored.size(), deletes ? 0 : 1);
    }
}

// The parts of a message are searched once per run, but an assistant that fires may change the
// message: the assistants after it see the change.
TEST(FilterMessageTest, LaterAssistantsSeeTheChangedMessage)
{
    const auto onAccount = [](const char* target) {
        return TFilter{u"home"_qs, u"X-Account"_qs, u"copy"_qs, QString::fromUtf8(target), QString(), false, false};
    };
    TmsMessage message = Sample();
    message.Headers.append(u"X-Account: Main"_qs);
    FakeActions actions;
    // The first rule looks for home in X-Account, still Main, and misses. The account rule then
    // sets Home, so the third rule matches.
    AssistantRun run({onAccount("before"), Store("account", u"Home"_qs), onAccount("after")}, true, actions);
    EXPECT_TRUE(run.FilterMessage(message, QString()));
    EXPECT_EQ(actions.stored, QStringList{u"after"_qs});
}

// A script that empties the assistant list while the run goes on does not reach the rules
// the run already holds.
TEST(FilterMessageTest, RunKeepsItsOwnRules)
{
    std::vector<TFilter> rules{Store("script", u"edit"_qs), Store("copy", u"C"_qs)};
    FakeActions actions;
    // Clearing and shrinking the caller's vector frees its storage mid-run. The run still reaches
    // the copy to C, so it works from its own copy of the rules.
    actions.script = [&rules](TmsMessage&) { rules.clear(); rules.shrink_to_fit(); };
    AssistantRun run(rules, true, actions);
    TmsMessage message = Sample();
    EXPECT_TRUE(run.FilterMessage(message, QString()));
    EXPECT_EQ(actions.stored, QStringList{u"C"_qs});
}

// The program's lists change while a message is filtered: that message keeps the rules it
// started with, the next one gets the new list.
TEST(ProgramAssistantsTest, ChangeCountsFromTheNextMessage)
{
    QTemporaryDir dir;
    FakeActions actions;
    ProgramAssistants assistants(dir.filePath(u"filters.ini"_qs), u"KivMail"_qs, actions);
    assistants.lists().Add(true, Store("script", u"edit"_qs));
    assistants.lists().Add(true, Store("copy", u"C"_qs));
    // The script removes the copy rule, index 1, while the first message is being filtered.
    actions.script = [&assistants](TmsMessage&) { assistants.lists().Remove(true, 1); };

    TmsMessage first = Sample();
    EXPECT_TRUE(assistants.FilterMessage(first, true, QString()));
    // The first message still goes to C, because its run took the rules before the script ran.
    EXPECT_EQ(actions.stored, QStringList{u"C"_qs});

    actions.stored.clear();
    TmsMessage second = Sample();
    EXPECT_TRUE(assistants.FilterMessage(second, true, QString()));
    // The second message sees only the script rule: the script runs again, but nothing is stored.
    EXPECT_TRUE(actions.stored.isEmpty());
    EXPECT_EQ(actions.scripts.size(), 2);
}

}  // namespace
}  // namespace kiv::test
