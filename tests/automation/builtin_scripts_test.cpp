/*
 * Tests the built-in scripts. The fixture writes them all into a scratch script folder with
 * SaveBuiltIn, and each test runs one by name on a message parsed from raw text, through a
 * ScriptEngine wired to a FakeScriptHost. Tests check what the scripts leave in the mail folder,
 * such as trash.mbx, filing mailboxes, out.mbx and temporary files. They also check the message's
 * status letters and the calls the host records. VacationTest adds an accounts file with two
 * addresses and a reply template.
 */
#include "automation/builtin_scripts.h"
#include "fake_script_host.h"
#include "script_test_support.h"
#include "test_support.h"
#include "transfer/prepare_queued.h"

#include <gtest/gtest.h>
#include <QDir>

namespace kiv::test {
namespace {

// Serves both as the script file's name without .kiv and as the name BuiltInScript looks up.
const QString kVacation = QStringLiteral("Vacation Message");

class BuiltInScriptsTest : public ::testing::Test {
protected:
    BuiltInScriptsTest() : engine(host, folders.environment)
    {
        engine.SetEventInterval(std::chrono::milliseconds(0));
        // The scripts must be on disk before any test runs one by name.
        EXPECT_TRUE(SaveBuiltIn(folders.environment.scriptFolder));
    }

    void WriteFile(const QString& path, const QByteArray& bytes) const
    {
        QFile file(path);
        // A fatal assertion in this void helper returns from the helper only, not from the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void WriteMail(const QString& name, const QByteArray& bytes) const { WriteFile(folders.environment.mailFolder + name, bytes); }

    QByteArray ReadMail(const QString& name) const
    {
        QFile file(folders.environment.mailFolder + name);
        // A missing file reads as empty, so tests can call contains on the result without checking
        // that it exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs the script on the message given as raw header and body text, as on incoming mail.
    TmsMessage Run(const QString& script, const QByteArray& raw)
    {
        TmsMessage message;
        message.LoadFromBytes(raw);
        // RunOnMessage must report success; the message is returned with whatever the script
        // changed in it.
        EXPECT_TRUE(engine.RunOnMessage(script, message, true));
        return message;
    }

    ScriptFolders folders;
    FakeScriptHost host;
    ScriptEngine engine;
};

TEST_F(BuiltInScriptsTest, EveryScriptIsWrittenBeginningWithItsHeaderAndComments)
{
    // Lists the saved .kiv files by name. Exactly seven built-ins are expected, and each file must
    // match BuiltInScript line for line.
    const QStringList names = QDir(folders.environment.scriptFolder).entryList({u"*.kiv"_qs}, QDir::Files, QDir::Name);
    EXPECT_EQ(names, (QStringList{u"Archive Old Mail.kiv"_qs, u"Create Mailbox.kiv"_qs, u"Display Raw Message.kiv"_qs,
                                  u"Filter Message.kiv"_qs, u"Junk Messages from Sender.kiv"_qs,
                                  u"Junk Messages with Subject.kiv"_qs, u"Vacation Message.kiv"_qs}));
    for (const QString& file : names) {
        SCOPED_TRACE(file.toStdString());
        const QString name = file.chopped(4);
        const TextFileRead read = ReadTextFile(folders.environment.scriptFolder + file);
        const QStringList lines = SplitLines(read.text);
        EXPECT_EQ(lines, BuiltInScript(name));
        ASSERT_GE(lines.size(), 3);
        // Each script opens with a {### line naming it, followed by at least two more lines
        // starting with {.
        EXPECT_EQ(lines[0], u"{### "_qs + name);
        EXPECT_TRUE(lines[1].startsWith(u'{') && lines[2].startsWith(u'{'));
    }
    // A name that is only part of a script's name gives an empty script.
    EXPECT_TRUE(BuiltInScript(u"Vacation"_qs).isEmpty());
}

TEST_F(BuiltInScriptsTest, NoScriptOpensNotepad)
{
    // No script text mentions notepad, in any letter case.
    EXPECT_FALSE(BuiltInScripts().join(u'\n').contains(u"notepad"_qs, Qt::CaseInsensitive));
}

// Each junk script moves a listed message to trash.mbx and leaves the others alone.
TEST_F(BuiltInScriptsTest, JunkScriptsMoveListedMessagesToTrash)
{
    WriteMail(u"junksender.txt"_qs, "  Spam@Example.com \r\nother@example.com\r\n");
    WriteMail(u"junksubject.txt"_qs, "\r\n  CHEAP pills\r\n");
    const struct {
        const char* script;
        const char* raw;
        bool junk;
    } cases[] = {
        {"Junk Messages from Sender", "From: \"Spam Co\" <spam@EXAMPLE.com>\r\nSubject: hi\r\n\r\nbuy\r\n", true},
        {"Junk Messages from Sender", "From: friend@example.com\r\nSubject: hi\r\n\r\nhello\r\n", false},
        {"Junk Messages with Subject", "From: a@example.com\r\nSubject: Buy cheap PILLS now\r\n\r\nbuy\r\n", true},
        {"Junk Messages with Subject", "From: a@example.com\r\nSubject: Lunch\r\n\r\nhello\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // trash.mbx is removed before each case, so only this case's message can be found in it.
        QFile::remove(folders.environment.mailFolder + u"trash.mbx"_qs);
        const TmsMessage message = Run(QString::fromUtf8(c.script), c.raw);
        // A junk message is marked deleted with D and its body line appears in trash.mbx; other
        // messages get neither.
        EXPECT_EQ(StatusLetters(message).contains(u'D'), c.junk);
        const QByteArray trash = ReadMail(u"trash.mbx"_qs);
        EXPECT_EQ(trash.contains("\r\nbuy\r\n"), c.junk) << trash.constData();
    }
}

// The filing scripts with their default settings.
TEST_F(BuiltInScriptsTest, FilingScriptsFileMatchingMessages)
{
    // Filter Message files on the sender's address, case ignored, but not on a subject with the
    // same word. Archive Old Mail files and deletes a message dated 2001, but leaves one whose
    // date can't be read.
    const struct {
        const char* script;
        const char* raw;
        const char* mailbox;
        bool filed;
        bool deleted;
    } cases[] = {
        {"Filter Message", "From: Weekly <NewsLetter@example.com>\r\nSubject: s\r\n\r\nbuy\r\n", "Newsletters.mbx", true, false},
        {"Filter Message", "From: friend@example.com\r\nSubject: newsletter\r\n\r\nbuy\r\n", "Newsletters.mbx", false, false},
        {"Archive Old Mail", "From: a@example.com\r\nDate: Mon, 1 Jan 2001 10:00:00 +0000\r\n\r\nbuy\r\n", "Archives.mbx", true, true},
        {"Archive Old Mail", "From: a@example.com\r\nDate: never\r\n\r\nbuy\r\n", "Archives.mbx", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // The whole mail folder is rebuilt, so a message filed in an earlier case can't count.
        QDir(folders.environment.mailFolder).removeRecursively();
        QDir().mkpath(folders.environment.mailFolder);
        const TmsMessage message = Run(QString::fromUtf8(c.script), c.raw);
        EXPECT_EQ(ReadMail(QString::fromUtf8(c.mailbox)).contains("\r\nbuy\r\n"), c.filed);
        EXPECT_EQ(StatusLetters(message).contains(u'D'), c.deleted);
    }
}

TEST_F(BuiltInScriptsTest, CreateMailboxMakesTheNamedMailbox)
{
    // The input reply has spaces round it, yet the mailbox is created as Projects.mbx holding a
    // single space line, and the host is asked to refresh its mailbox list.
    host.inputReplies.push_back(u"  Projects "_qs);
    Run(u"Create Mailbox"_qs, "");
    EXPECT_EQ(ReadMail(u"Projects.mbx"_qs), QByteArray(" \r\n"));
    EXPECT_TRUE(host.calls.contains(u"RefreshMailboxes"_qs));
}

// The raw message is opened with the desktop's own program for the file, then removed.
TEST_F(BuiltInScriptsTest, RawMessageOpensInTheDefaultEditor)
{
    QByteArray shown;
    // The temporary file exists only while the script runs, so it is read at host events until a
    // non-empty copy is caught.
    host.duringEvents = [&] {
        if (shown.isEmpty())
            shown = ReadMail(u"~msg.tmp"_qs);
    };
    Run(u"Display Raw Message"_qs, "From: a@example.com\r\nSubject: raw\r\nX-Mine: kept\r\n\r\nbody\r\n");
    EXPECT_TRUE(shown.contains("\r\nX-Mine: kept\r\n")) << shown.constData();
    EXPECT_TRUE(shown.endsWith("\r\n\r\nbody\r\n")) << shown.constData();
    const QStringList opened = host.calls.filter(u"Open: "_qs);
    ASSERT_EQ(opened.size(), 1);
    // The single Open call names the full path of ~msg.tmp followed by |.
    EXPECT_TRUE(opened[0].startsWith(u"Open: "_qs + folders.environment.mailFolder + u"~msg.tmp|"_qs)) << opened[0].toStdString();
    // No ~msg file is left in the mail folder after the run.
    EXPECT_EQ(QDir(folders.environment.mailFolder).entryList({u"~msg*"_qs}), QStringList());
}

class VacationTest : public BuiltInScriptsTest {
protected:
    VacationTest()
    {
        // Each account's address counts as the user's own, so mail from either gets no answer.
        WriteFile(folders.environment.accountsFile, "[Main]\r\nEmail=Me@Example.com\r\n[Other]\r\nEmail=second@example.com\r\n");
        WriteMail(u"vacation.txt"_qs, "I am away.\r\n");
    }

    // Counts answers by their "Re:" subject lines in out.mbx.
    int Answers() const { return int(ReadMail(u"out.mbx"_qs).count("\r\nSubject: Re: ")); }
};

TEST_F(VacationTest, AutomatedListAndOwnMailGetNoAnswer)
{
    // A message gets one answer unless it is marked automatic (Auto-Submitted other than No), or
    // is bulk, list or junk by Precedence in any case. It also gets none if it carries List-Id,
    // has an empty Return-Path, comes from either account's own address in any case, or has no
    // From.
    const struct {
        const char* headers;
        int answers;
    } cases[] = {
        {"From: Ann <ann@example.com>\r\n", 1},
        {"From: ann@example.com\r\nAuto-Submitted: No\r\n", 1},
        {"From: ann@example.com\r\nAuto-Submitted: auto-replied\r\n", 0},
        {"From: ann@example.com\r\nPrecedence: Bulk\r\n", 0},
        {"From: ann@example.com\r\nPrecedence: list\r\n", 0},
        {"From: ann@example.com\r\nPrecedence: junk\r\n", 0},
        {"From: ann@example.com\r\nPrecedence: first-class\r\n", 1},
        {"From: ann@example.com\r\nList-Id: <news.example.com>\r\n", 0},
        {"From: ann@example.com\r\nReturn-Path: <>\r\n", 0},
        {"From: ann@example.com\r\nReturn-Path: <ann@example.com>\r\n", 1},
        {"From: me@example.com\r\n", 0},
        {"From: Second <SECOND@example.com>\r\n", 0},
        {"Subject: nobody\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers);
        // Both files are removed so that each case starts from the same mail folder state.
        QFile::remove(folders.environment.mailFolder + u"out.mbx"_qs);
        QFile::remove(folders.environment.mailFolder + u"vacation-answered.txt"_qs);
        Run(kVacation, QByteArray(c.headers) + "Subject: Hello\r\n\r\nSee you.\r\n");
        EXPECT_EQ(Answers(), c.answers);
    }
}

TEST_F(VacationTest, AnswerQuotesTheMessageAfterTheTemplate)
{
    Run(kVacation, "From: Ann <ann@example.com>\r\nSubject: Hello\r\n\r\nSee you.\r\n");
    const QByteArray out = ReadMail(u"out.mbx"_qs);
    EXPECT_TRUE(out.contains("\r\nTo:        <ann@example.com>\r\n")) << out.constData();
    EXPECT_TRUE(out.contains("\r\nSubject: Re: Hello\r\n")) << out.constData();
    EXPECT_TRUE(out.contains("\r\nAuto-Submitted: auto-replied\r\n")) << out.constData();
    // The template text comes first, then a line holding one space, then the original body quoted
    // with >.
    EXPECT_TRUE(out.contains("\r\n\r\nI am away.\r\n \r\n>See you.\r\n")) << out.constData();
}

// A sender is answered once per period: a second message within it gets no answer; with a
// period of 0 days every message is answered.
TEST_F(VacationTest, EachSenderIsAnsweredOncePerPeriod)
{
    const QByteArray raw = "From: ann@example.com\r\nSubject: Hello\r\n\r\nSee you.\r\n";
    Run(kVacation, raw);
    Run(kVacation, raw);
    Run(kVacation, "From: bob@example.com\r\nSubject: Hello\r\n\r\nx\r\n");
    // ann is answered for the first message only, and bob, a new sender, is answered too, giving
    // 2.
    EXPECT_EQ(Answers(), 2);

    QStringList lines = BuiltInScript(kVacation);
    // Changes the 7 in the script's days setting to 0 and writes the script back. ann is then
    // answered again though already answered earlier, making 3.
    lines.replaceInStrings(u"(days)\" 7"_qs, u"(days)\" 0"_qs);
    folders.WriteScript(kVacation, lines.join(u"\r\n"_qs));
    Run(kVacation, raw);
    EXPECT_EQ(Answers(), 3);
}

}  // namespace
}  // namespace kiv::test
