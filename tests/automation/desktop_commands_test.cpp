// The commands that ask the desktop, seen through the recording host.
#include "value_command_fixture.h"

#include <QDir>
#include <QFile>

namespace kiv::test {
namespace {

using DesktopCommands = ValueCommandTest;

// A command line and the host calls it must produce, in order; an empty list means the host is
// never called.
struct HostCase {
    const char* line;
    QStringList calls;
};

TEST_F(DesktopCommands, HandTheirWorkToTheHost)
{
    // Open and RunAndWait calls end with the folder the program starts in, which is the mail
    // folder here.
    const QString in = QStringLiteral("|in ") + Path("mail/");
    // Quoted text with escaped quotes stays one argument ("b c", "a b"), while ";", "rm" and
    // "$(x)" reach the host as plain separate arguments. An empty program gives no call.
    // messagebox beeps before showing its text, and words after beep or refreshmailboxes are
    // ignored.
    const HostCase cases[] = {
        {"execute notes.txt", {"Open: notes.txt|" + in}},
        {"execute \"my tool\" \"-a \\\"b c\\\" ; rm -rf x\"", {"Open: my tool|-a|b c|;|rm|-rf|x" + in}},
        {"executeandwait \"sort -r\" \"\\\"a b\\\" $(x)\"", {"RunAndWait: sort|-r|a b|$(x)" + in}},
        {"executeandwait \"\"", {}},
        {"messagebox \"<b>hi</b>\"", {"Beep", "MessageBox: <b>hi</b>"}},
        {"beep extra words", {"Beep"}},
        {"copytoclipboard \"text\"", {"CopyToClipboard: text"}},
        {"refreshmailboxes now", {"RefreshMailboxes"}},
        {"playsound SYSTEM", {"PlaySound: "}},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared per case so each row is compared alone.
        host.calls.clear();
        Do(QLatin1String(c.line));
        EXPECT_EQ(host.calls, c.calls);
    }
    // The fake host answers ClipboardText from this field.
    host.clipboard = QStringLiteral("pasted");
    Do(QStringLiteral("pastefromclipboard $p"));
    EXPECT_EQ(Var("$p"), "pasted");
}

TEST_F(DesktopCommands, PlaySoundFindsItsFile)
{
    // An empty ding.wav in the mail folder and an empty user.wav at the root; a bare sound name is
    // found in the mail folder.
    QFile(Path("mail/ding.wav")).open(QIODevice::WriteOnly);
    QFile(Path("user.wav")).open(QIODevice::WriteOnly);
    Do(QStringLiteral("playsound ding.wav"));
    EXPECT_EQ(host.calls.value(0), "PlaySound: " + Path("mail/ding.wav"));
    // With no SoundFile setting, "user" names no file, so the error text quotes an empty name.
    Check({
        {{}, "playsound gone.wav", "$ErrorResult", "Sound file not found: \"gone.wav\"", 1025},
        {{}, "playsound user", "$ErrorResult", "Sound file not found: \"\"", 1025},
    });
    // Once SoundFile is set, "User" in another case plays that file's full path.
    WriteSetting(QStringLiteral("SoundFile"), QStringLiteral("user.wav"));
    host.calls.clear();
    Do(QStringLiteral("playsound User"));
    EXPECT_EQ(host.calls, QStringList{"PlaySound: " + Path("user.wav")});
}

TEST_F(DesktopCommands, WaitSetsTheRunsDeadline)
{
    // Zero, negative and non-numeric seconds all leave the deadline as it was.
    const QDeadlineTimer before = run->waitUntil;
    for (const char* line : {"wait 0", "wait -3", "wait x"}) {
        Do(QLatin1String(line));
        EXPECT_EQ(run->waitUntil, before) << line;
    }
    // The largest int in seconds leaves more than 2147483647 × 999 ms, a value past 32 bits, so
    // the conversion to milliseconds does not wrap.
    Do(QStringLiteral("wait 2147483647"));
    EXPECT_GT(run->waitUntil.remainingTime(), qint64(2147483647) * 999);
    // A later wait replaces the deadline: two seconds leave between 1900 and 2000 ms.
    Do(QStringLiteral("wait 2"));
    EXPECT_GT(run->waitUntil.remainingTime(), 1900);
    EXPECT_LE(run->waitUntil.remainingTime(), 2000);
}

struct InputCase {
    const char* line;
    const char* shown;  // prompt|entries|text|selected as the host saw them
};

TEST_F(DesktopCommands, InputBoxOffersTheMarkedList)
{
    // Two sections, Home and Work, are what %accounts% offers. Lists.mbx adds "Lists" between Sent
    // and Trash for %mailboxes%.
    QFile accounts(run->environment().accountsFile);
    ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
    accounts.write("[Home]\r\nName=x\r\n[Work]\r\n");
    accounts.close();
    QFile(Path("mail/Lists.mbx")).open(QIODevice::WriteOnly);
    // Worked example for the first row: "red|green||blue" offers red, green and blue with the
    // empty entry dropped, red as the text and 0 selected, and %var% leaves the prompt. Without a
    // list the selection is -1. In the sixth row the first %var% and %bool% are removed, the
    // second %var% stays, and the entries come from a|b.
    const InputCase cases[] = {
        {"inputbox $v \"Colour? %var%\" red|green||blue", "Colour? |red,green,blue|red|0"},
        {"inputbox $v \"Name?\" Joe", "Name?||Joe|-1"},
        {"inputbox $v \"%BOOL% ok?\" No", " ok?|Yes,No|No|-1"},
        {"inputbox $v \"Which %accounts%\"", "Which |Home,Work||-1"},
        {"inputbox $v \"%headers%\" To",
         "|From,To,Cc,Subject,Date,Reply-To,X-Mailer,Message-Id,Return-Path,Content-Type,X-UIDL,X-Envelope-To,"
         "Status,Organization,X-Account|To|-1"},
        {"inputbox $v \"%var%%bool%x%var%\" a|b", "x%var%|a,b|a|0"},
        {"inputbox $v \"%mailboxes%\"", "|In,Out,Draft,Sent,Lists,Trash||-1"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.line);
        host.calls.clear();
        // One queued answer per case; the run must take it, store it in $v and not abort.
        host.inputReplies = {QStringLiteral("answer")};
        Do(QLatin1String(c.line));
        EXPECT_EQ(host.calls, QStringList{QStringLiteral("InputBox: ") + QLatin1String(c.shown)});
        EXPECT_EQ(Var("$v"), "answer");
        EXPECT_FALSE(run->abort);
    }
}

TEST_F(DesktopCommands, CancelledInputBoxAbortsTheRun)
{
    // Nothing is queued, so the fake host cancels: $v keeps its value and the run is marked to
    // abort.
    Set({{"$v", "kept"}});
    Do(QStringLiteral("inputbox $v \"Really?\""));
    EXPECT_EQ(Var("$v"), "kept");
    EXPECT_TRUE(run->abort);
}

}  // namespace
}  // namespace kiv::test
