#include "automation/selected_messages.h"
#include "fake_script_host.h"
#include "probe_commands.h"
#include "script_test_support.h"
#include "store/deletion_list.h"
#include "store/mail_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace kiv::test {
namespace {

QByteArray StoredText(const QString& subject, const QByteArray& extraHeaders = {})
{
    return "From: Ann <ann@example.org>\r\nTo: bob@example.net\r\nSubject: " + subject.toUtf8() + "\r\n" + extraHeaders
           + "\r\nHello.\r\n";
}

// Five messages in In, the mailbox open, and an engine whose runs reach the store.
class SelectedMessagesTest : public ::testing::Test {
protected:
    SelectedMessagesTest()
        : store([this] {
              StoreSettings settings;
              settings.mailFolder = folders.environment.mailFolder;
              return settings;
          }()),
          engine(host, [this] {
              ScriptEnvironment environment = folders.environment;
              environment.store = &store;
              return environment;
          }())
    {
        engine.SetEventInterval(std::chrono::milliseconds(0));
        engine.AddCommands(kProbes);
        const QString subjects[] = {u"One"_qs, u"Two"_qs, u"Three"_qs, u"Four"_qs, u"Five"_qs};
        for (const QString& subject : subjects)
            store.StoreMessage(StoredText(subject), u"In"_qs);
        store.Open(u"In"_qs);
    }
    QString Mailbox(const char* extension) const { return folders.environment.mailFolder + u"in"_qs + QLatin1String(extension); }

    ScriptFolders folders;
    FakeScriptHost host;
    MailStore store;
    ScriptEngine engine;
};

// A run over messages 2 and 5 that deletes them records "2" and "5" in the ".d" file, takes
// them from the list and leaves the mailbox file as it was.
TEST_F(SelectedMessagesTest, DeletionMarksGoToTheDeletionList)
{
    folders.WriteScript(u"purge"_qs, u"deletemessage %message"_qs);
    const QByteArray before = ReadTextFile(Mailbox(".mbx")).text.toUtf8();
    ASSERT_EQ(store.entries().size(), 5u);
    RunOnSelectedMessages(engine, u"purge"_qs, {1, 4});
    EXPECT_EQ(ReadTextFile(Mailbox(".d")).text, u"2\r\n5\r\n"_qs);
    EXPECT_EQ(ReadTextFile(Mailbox(".mbx")).text.toUtf8(), before);
    ASSERT_EQ(store.entries().size(), 3u);
    EXPECT_EQ(host.calls.first(), u"ShowStatus: Press ESC to abort purge..."_qs);
}

// The script sees each message with its blind copies, in list order; changes it makes are not written back.
TEST_F(SelectedMessagesTest, EachMessageArrivesPreparedAndInOrder)
{
    store.StoreMessage(StoredText(u"Six"_qs, "Status: RW\r\nX-Bcc: c@example.org, \"D, d\" <d@example.org>\r\n"), u"In"_qs);
    store.Close();
    store.Open(u"In"_qs);
    folders.WriteScript(u"look"_qs, u"probeshow\r\nprobesubject changed"_qs);
    RunOnSelectedMessages(engine, u"look"_qs, {5, 0});
    EXPECT_EQ(host.messageBoxes, (QStringList{u"Six|RW|c@example.org,d@example.org"_qs, u"One||"_qs}));
    EXPECT_FALSE(QFileInfo::exists(Mailbox(".d")));
    EXPECT_EQ(store.entries().size(), 6u);
}

// A syntax error on the third message: the marks made before it are still saved.
TEST_F(SelectedMessagesTest, DeletionsBeforeASyntaxErrorAreKept)
{
    folders.WriteScript(u"half"_qs, u"probeshow\r\nif $subject = Three then Broken\r\ndeletemessage %message\r\nexit\r\n:Broken\r\nexit now"_qs);
    EXPECT_THROW(RunOnSelectedMessages(engine, u"half"_qs, {0, 1, 2, 3}), ScriptSyntaxError);
    EXPECT_EQ(ReadDeletionList(Mailbox(".d")), (std::vector<int>{1, 2}));
    EXPECT_EQ(host.messageBoxes.size(), 3);
    EXPECT_FALSE(engine.running());
    EXPECT_EQ(host.calls.last(), u"ShowStatus: "_qs);
}

// An aborted run processes no further message.
TEST_F(SelectedMessagesTest, AbortStopsBeforeTheNextMessage)
{
    folders.WriteScript(u"stop"_qs, u"probeshow\r\nprobeabort"_qs);
    RunOnSelectedMessages(engine, u"stop"_qs, {0, 1, 2});
    EXPECT_EQ(host.messageBoxes.size(), 1);
}

struct PrepCase {
    QByteArray stored;
    QByteArray prepared;
};

TEST(PrepMessage, DropsSeparatorsFromTheHeadersAndQuotesThemInTheBody)
{
    const PrepCase cases[] = {
        {"From ann Tue Mar 5 10:20:30 2024\r\nSubject: s\r\n\r\nbody\r\n", "Subject: s\r\n\r\nbody\r\n"},
        {"\r\n\r\nFrom x\r\nFrom y\r\nSubject: s\r\n\r\nFrom here on\r\nFrom: not a header\r\n",
         "Subject: s\r\n\r\n>From here on\r\nFrom: not a header\r\n"},
        {"\r\n\r\n", "\r\n"},
        {"Subject: s\n\nlf only\n", "Subject: s\r\n\r\nlf only\r\n"},
        {"Subject: s\r\n \t\r\nFrom the body\r\n", "Subject: s\r\n \t\r\n>From the body\r\n"},
    };
    for (const PrepCase& c : cases)
        EXPECT_EQ(PrepMessage(c.stored), c.prepared) << c.stored.toStdString();
}

}  // namespace
}  // namespace kiv::test
