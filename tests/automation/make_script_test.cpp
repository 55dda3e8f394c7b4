/*
 * Checks MakeScript, which turns a junk sender or subject into a line of a list file in the mail
 * folder. The first time for each kind, it also writes a built-in script and adds that script's
 * name to the settings' Incoming list. Steps run in order on shared folders, so each step sees the
 * files the earlier ones left. The second test runs a made script through ScriptEngine and checks
 * which messages end up in the trash.
 */
#include "automation/builtin_scripts.h"
#include "automation/make_script.h"
#include "automation/script_lists.h"
#include "fake_script_host.h"
#include "script_test_support.h"
#include "transfer/prepare_queued.h"

#include <gtest/gtest.h>
#include <QFile>

namespace kiv::test {
namespace {

// Both names are used as the script file names (with ".kiv") and as the entries added to the
// Incoming list.
const QString kFromSender = QStringLiteral("Junk Messages from Sender");
const QString kWithSubject = QStringLiteral("Junk Messages with Subject");

class MakeScriptTest : public ::testing::Test {
protected:
    // Repackages the fixture's script environment into the three folders MakeScript takes.
    JunkFolders Folders() const
    {
        const ScriptEnvironment& e = folders.environment;
        return {e.mailFolder, e.scriptFolder, e.settingsFile};
    }

    QStringList MailLines(const QString& name) const
    {
        // Reads a list file from the mail folder as lines, so a step can compare the list's whole
        // contents.
        return SplitLines(ReadTextFile(folders.environment.mailFolder + name).text);
    }

    void WriteFile(const QString& path, const QByteArray& bytes) const
    {
        QFile file(path);
        // An ASSERT here only leaves this helper, not the test, because gtest's fatal assertions
        // return from the enclosing void function.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    ScriptFolders folders;
};

// One run of steps on the same folders: lines are appended to what the lists hold, each
// script is written once, and each name joins the incoming scripts once, after the others.
TEST_F(MakeScriptTest, ListsGrowScriptsAreWrittenOnceAndJoinTheIncomingScripts)
{
    // Seeds the sender list with one address, so the test can show that new entries are appended
    // after existing lines.
    WriteFile(folders.environment.mailFolder + "junksender.txt", "old@example.com\r\n");
    // The settings already list one incoming script. Its doubled quotes hold a name with a space,
    // and the new names must go after it.
    WriteFile(folders.environment.settingsFile, "[Scripts]\r\nIncoming=\"\"Filter Message\"\"\r\n");
    // Casing is kept and outer spaces are trimmed. In the subject, each of CR, LF, tab and \x01
    // becomes one space ("Buy" plus two spaces, then "now"). Text that is empty after trimming
    // adds nothing and sets empty. Each script is created only on its kind's first step.
    const struct {
        JunkKind kind;
        const char* text;
        const char* list;
        QStringList lines;
        bool created;
        bool empty;
    } steps[] = {
        {JunkKind::Sender, "Spam@Example.com", "junksender.txt", {"old@example.com", "Spam@Example.com"}, true, false},
        {JunkKind::Sender, " two@example.com ", "junksender.txt",
         {"old@example.com", "Spam@Example.com", "two@example.com"}, false, false},
        {JunkKind::Subject, "Buy\r\nnow\tcheap\x01!", "junksubject.txt", {"Buy  now cheap !"}, true, false},
        {JunkKind::Subject, " \r\n ", "junksubject.txt", {"Buy  now cheap !"}, false, true},
        {JunkKind::Sender, "", "junksender.txt",
         {"old@example.com", "Spam@Example.com", "two@example.com"}, false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        const MadeScript made = MakeScript(step.kind, QString::fromUtf8(step.text), Folders());
        // No step reports an error, not even the ones with empty text.
        EXPECT_EQ(made.error, QString());
        EXPECT_EQ(made.scriptCreated, step.created);
        EXPECT_EQ(made.empty, step.empty);
        EXPECT_EQ(MailLines(QString::fromUtf8(step.list)), step.lines);
    }
    for (const QString& name : {kFromSender, kWithSubject}) {
        const QStringList lines = SplitLines(ReadTextFile(folders.environment.scriptFolder + name + ".kiv").text);
        // A written script equals its built-in text without the first line.
        EXPECT_EQ(lines, BuiltInScript(name).mid(1));
    }
    // The sender script was made on two steps but is listed once, in creation order after the
    // entry that was already there.
    EXPECT_EQ(ReadScriptList(folders.environment.settingsFile, "Incoming"),
              QStringList({"Filter Message", kFromSender, kWithSubject}));
}

// A sender made junk lands in the trash through the script made for it; others stay.
TEST_F(MakeScriptTest, MadeSenderScriptMovesThatSendersMessagesToTrash)
{
    // Makes the sender script on fresh folders; the engine below loads it from the same script
    // folder.
    ASSERT_TRUE(MakeScript(JunkKind::Sender, "spam@example.com", Folders()).scriptCreated);
    FakeScriptHost host;
    ScriptEngine engine(host, folders.environment);
    engine.SetEventInterval(std::chrono::milliseconds(0));
    const struct {
        const char* from;
        bool junk;
    } cases[] = {
        {"\"Spam Co\" <SPAM@example.com>", true},
        {"friend@example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const QString trash = folders.environment.mailFolder + "trash.mbx";
        // Removes the trash before each case, so what it holds comes only from that message.
        QFile::remove(trash);
        TmsMessage message;
        message.LoadFromBytes("From: " + QByteArray(c.from) + "\r\nSubject: offer\r\n\r\nbuy now\r\n");
        EXPECT_TRUE(engine.RunOnMessage(kFromSender, message, true));
        // A moved message is marked with status letter D, and one left alone is not.
        EXPECT_EQ(StatusLetters(message).contains(u'D'), c.junk);
        EXPECT_EQ(ReadTextFile(trash).text.contains("\r\nbuy now\r\n"), c.junk);
    }
}

}  // namespace
}  // namespace kiv::test
