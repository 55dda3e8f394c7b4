#include "automation/dry_run.h"
#include "automation/script_lists.h"
#include "fake_script_host.h"
#include "mime/header_routines.h"
#include "probe_commands.h"
#include "script_test_support.h"
#include "test_support.h"
#include "transfer/prepare_queued.h"

#include <gtest/gtest.h>

namespace kiv::test {
namespace {

class EntryPointsTest : public ::testing::Test {
protected:
    EntryPointsTest() : engine(host, folders.environment)
    {
        engine.SetEventInterval(std::chrono::milliseconds(0));
        engine.AddCommands(kProbes);
    }

    ScriptFolders folders;
    FakeScriptHost host;
    ScriptEngine engine;
};

// The script's changes to "%message" reach the caller's message; the status line names the
// script while it runs.
TEST_F(EntryPointsTest, RunOnMessageHandsTheChangedMessageBack)
{
    folders.WriteScript(u"tidy"_qs, u"probesubject \"[tidy] done\"\r\ndeletemessage %message"_qs);
    TmsMessage message;
    message.Subject = u"original"_qs;
    EXPECT_TRUE(engine.RunOnMessage(u"tidy"_qs, message, true));
    EXPECT_EQ(message.Subject, u"[tidy] done"_qs);
    EXPECT_EQ(StatusLetters(message), u"D"_qs);
    EXPECT_EQ(host.calls, (QStringList{u"ShowStatus: Press ESC to abort script tidy..."_qs, u"ShowStatus: "_qs}));
}

TEST_F(EntryPointsTest, MissingScriptDoesNothing)
{
    TmsMessage message;
    message.Subject = u"kept"_qs;
    EXPECT_FALSE(engine.RunOnMessage(u"absent"_qs, message, false));
    EXPECT_EQ(message.Subject, u"kept"_qs);
    EXPECT_TRUE(host.calls.isEmpty());
}

// A syntax error leaves the message as it was and the engine ready for the next run.
TEST_F(EntryPointsTest, SyntaxErrorReachesTheCallerAndTheNextRunStarts)
{
    folders.WriteScript(u"bad"_qs, u"probesubject changed\r\nexit 1"_qs);
    folders.WriteScript(u"good"_qs, u"probesubject fine"_qs);
    TmsMessage message;
    message.Subject = u"original"_qs;
    try {
        engine.RunOnMessage(u"bad"_qs, message, true);
        FAIL() << "no syntax error";
    } catch (const ScriptSyntaxError& error) {
        EXPECT_EQ(error.text(), u"Exit needs no parameters"_qs);
    }
    EXPECT_EQ(message.Subject, u"original"_qs);
    EXPECT_FALSE(engine.running());
    EXPECT_EQ(host.calls.last(), u"ShowStatus: "_qs);
    EXPECT_TRUE(engine.RunOnMessage(u"good"_qs, message, true));
    EXPECT_EQ(message.Subject, u"fine"_qs);
}

// A message arriving while a script runs goes on without its scripts.
TEST_F(EntryPointsTest, SecondRunWhileOneIsGoingOnIsRefused)
{
    folders.WriteScript(u"outer"_qs, u"set $a 1\r\nset $b 2"_qs);
    folders.WriteScript(u"inner"_qs, u"probesubject changed"_qs);
    TmsMessage arriving;
    arriving.Subject = u"as sent"_qs;
    int refused = 0;
    host.duringEvents = [&] {
        refused += engine.RunOnMessage(u"inner"_qs, arriving, true) ? 0 : 1;
        ScriptRun other(host, folders.environment);
        refused += engine.ParseScript(other, {u"set $x 1"_qs}) ? 0 : 1;
    };
    TmsMessage message;
    EXPECT_TRUE(engine.RunOnMessage(u"outer"_qs, message, false));
    EXPECT_GT(host.eventCalls, 0);
    EXPECT_EQ(refused, 2 * host.eventCalls);
    EXPECT_EQ(arriving.Subject, u"as sent"_qs);
}

struct AbortCase {
    const char* script;
    int abortOnEventCall;
    int linesRun;  // how many "set $lN" lines ran
};

// Escape, Cancel or a cancelled input box end the run after the current line, also while a
// `wait` holds it.
TEST_F(EntryPointsTest, AbortEndsTheRunAfterTheCurrentLine)
{
    const AbortCase cases[] = {
        {"set $l1 x\r\nset $l2 x\r\nset $l3 x", 2, 2},
        {"set $l1 x\r\nprobeabort\r\nset $l2 x", 0, 1},
        {"set $l1 x\r\nprobewait 60000\r\nset $l2 x", 3, 1},
        {"set $l1 x\r\nprobewait 1\r\nset $l2 x", 0, 2},
    };
    for (const AbortCase& c : cases) {
        FakeScriptHost local;
        local.abortOnEventCall = c.abortOnEventCall;
        ScriptRun run(local, folders.environment);
        const bool ended = RunScriptText(run, QString::fromUtf8(c.script), kProbes);
        EXPECT_EQ(ended, c.abortOnEventCall == 0 && c.linesRun == 2) << c.script;
        int ran = 0;
        for (int n = 1; n <= 3; ++n)
            ran += run.HasVar(u"$l"_qs + QString::number(n)) ? 1 : 0;
        EXPECT_EQ(ran, c.linesRun) << c.script;
        EXPECT_FALSE(run.abort) << c.script;
    }
}

// Progress goes to the host after every 51st line run, with the line index.
TEST_F(EntryPointsTest, ProgressEveryFiftyFirstLine)
{
    QString script;
    for (int i = 0; i < 120; ++i)
        script += u"set $a x\r\n"_qs;
    ScriptRun run(host, folders.environment);
    RunScriptText(run, script);
    // the start, lines 51 and 102, and the reset at the end
    EXPECT_EQ(host.progressCalls, 4);
    EXPECT_EQ(host.lastProgressLine, 0);
}

// Every run gets the folder variables and, when none is set, the default account.
TEST_F(EntryPointsTest, RunStartsWithFoldersAndTheDefaultAccount)
{
    WriteFile(folders.environment.settingsFile, "[Mail]\r\nDefaultAccount=Work\r\n");
    QString seen;
    const ScriptCommand account{"probeaccount",
                                [](ScriptRun& run, const ScriptParams&) { run.DirectSet(u"$acc"_qs, run.currentAccount); }};
    ScriptRun run(host, folders.environment);
    RunScriptText(run, u"probeaccount"_qs, std::span(&account, 1));
    EXPECT_EQ(run.VarValue(u"$acc"_qs), u"Work"_qs);
    EXPECT_EQ(run.currentAccount, QString());  // the account lives for one run
    const ScriptEnvironment& e = folders.environment;
    const std::pair<QString, QString> expected[] = {
        {u"$mailpath"_qs, e.mailFolder},     {u"$attachpath"_qs, e.attachFolder}, {u"$addresspath"_qs, e.addressFolder},
        {u"$scriptpath"_qs, e.scriptFolder}, {u"$sigpath"_qs, e.sigFolder},       {u"$apppath"_qs, e.appFolder},
        {u"$temppath"_qs, e.tempFolder},
    };
    for (const auto& [name, folder] : expected)
        EXPECT_EQ(run.VarValue(name), folder) << name.toStdString();
}

// A message's run works for the account the message belongs to (its "X-Account:"); a message
// of none falls back to the default account.
TEST_F(EntryPointsTest, MessageRunTakesTheAccountOfTheMessage)
{
    WriteFile(folders.environment.settingsFile, "[Mail]\r\nDefaultAccount=Work\r\n");
    folders.WriteScript(u"who"_qs, u"readaccount $a\r\nsetheader %message X-Seen $a"_qs);
    const std::pair<const char*, const char*> cases[] = {{"X-Account: Home", "Home"}, {"X-Other: 1", "Work"}};
    for (const auto& [header, expected] : cases) {
        TmsMessage message;
        message.Headers.append(QString::fromUtf8(header));
        ASSERT_TRUE(engine.RunOnMessage(u"who"_qs, message, true));
        EXPECT_EQ(GetHeader(message.Headers, u"X-Seen"_qs), QString::fromUtf8(expected)) << header;
    }
}

// The Debug listing: each name beside the first line of its value, then the message variables.
TEST_F(EntryPointsTest, DryRunListsVariablesAlsoAfterASyntaxError)
{
    const QStringList lines = {u"set $one \"a\\nb\\nc\""_qs, u"set #n 5"_qs, u"probesubject x"_qs, u"set #n \"5\""_qs,
                               u"set $never 1"_qs};
    const DryRunResult result = DryRun(engine, u"debug"_qs, lines);
    EXPECT_EQ(result.syntaxError, u"Non-integer assigned to integer variable"_qs);
    QStringList names = {u"$mailpath"_qs, u"$attachpath"_qs, u"$addresspath"_qs, u"$scriptpath"_qs,
                         u"$sigpath"_qs,  u"$apppath"_qs,    u"$temppath"_qs};
    names << u"$one"_qs << QString() << QString() << u"#n"_qs << u"%message"_qs;
    EXPECT_EQ(result.listing.names, names);
    EXPECT_EQ(result.listing.values.mid(7), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"5"_qs, u"<mail message>"_qs}));
    EXPECT_EQ(host.calls.first(), u"ShowStatus: Press ESC to abort script debug..."_qs);
}

TEST_F(EntryPointsTest, DryRunMessageStartsWithDateAndUnreadStatus)
{
    const ScriptCommand headers{"probeheaders", [](ScriptRun& run, const ScriptParams&) {
                                    run.DirectSet(u"$h"_qs, run.CreateMsg(u"%message"_qs).Headers.join(u'|'));
                                }};
    engine.AddCommands(std::span(&headers, 1));
    const DryRunResult result = DryRun(engine, u"debug"_qs, {u"probeheaders"_qs});
    const qsizetype at = result.listing.names.indexOf(u"$h"_qs);
    ASSERT_GE(at, 0);
    EXPECT_TRUE(result.listing.values[at].startsWith(u"Date: "_qs));
    EXPECT_TRUE(result.listing.values[at].endsWith(u"|Status: U"_qs));
}

struct ListCase {
    const char* line;
    QStringList names;
};

TEST_F(EntryPointsTest, ScriptListsAreQuotedCommaText)
{
    const ListCase cases[] = {
        {"Incoming=\"\"Spam filter\",Tidy\"", {"Spam filter", "Tidy"}},
        {"Incoming=\"Tidy\"", {"Tidy"}},
        {"Incoming=\"\"say \"\"hi\"\"\",b\"", {"say \"hi\"", "b"}},
        {"Incoming=", {}},
        {"Other=x", {}},
    };
    for (const ListCase& c : cases) {
        WriteFile(folders.environment.settingsFile, QByteArray("[Scripts]\r\n") + c.line + "\r\n");
        EXPECT_EQ(ReadScriptList(folders.environment.settingsFile, u"Incoming"_qs), c.names) << c.line;
    }
}

// Every listed script runs in order; a syntax error is raised once all have run.
TEST_F(EntryPointsTest, ScriptListRunsOnAfterASyntaxError)
{
    folders.WriteScript(u"first"_qs, u"probesubject one"_qs);
    folders.WriteScript(u"broken"_qs, u"goto"_qs);
    folders.WriteScript(u"last"_qs, u"deletemessage %message"_qs);
    TmsMessage message;
    try {
        RunScriptList(engine, {u"first"_qs, u"broken"_qs, u"missing"_qs, u"last"_qs}, message, false);
        FAIL() << "no syntax error";
    } catch (const ScriptSyntaxError& error) {
        EXPECT_EQ(error.text(), u"GoTo needs 1 parameter"_qs);
    }
    EXPECT_EQ(message.Subject, u"one"_qs);
    EXPECT_EQ(StatusLetters(message), u"D"_qs);
}

}  // namespace
}  // namespace kiv::test
