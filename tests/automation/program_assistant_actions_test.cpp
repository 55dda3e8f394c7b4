/*
 * Checks that copy and move rules, applied by AssistantRun through ProgramAssistantActions, write
 * the message into mailbox files under mail/ and mark it, and that a failed write is reported
 * through the log callback instead. SetUp builds the store, a ScriptEngine and the actions. Every
 * rule matches "invoice" in the subject, so the one test message matches each rule.
 */
#include "automation/program_assistant_actions.h"
#include "automation/script_engine.h"
#include "message_command_test.h"
#include "mime/message.h"
#include "transfer/prepare_queued.h"

namespace kiv::test {
namespace {

class ProgramAssistantActionsTest : public MessageCommandTest {
protected:
    void SetUp() override
    {
        MessageCommandTest::SetUp();
        // The base SetUp runs first. The store and engine must exist before the actions, which are
        // given references to both.
        store = MakeStore();
        engine = std::make_unique<ScriptEngine>(host, environment);
        actions = std::make_unique<ProgramAssistantActions>(*store, *engine, [this](const QString& text) { log.append(text); });
    }

    static TmsMessage Message()
    {
        TmsMessage message;
        message.Subject = u"invoice 7"_qs;
        message.Sender = {QString(), u"bob@example.net"_qs};
        message.Body.append(u"hello"_qs);
        return message;
    }

    static TFilter Rule(const char* action, const char* target)
    {
        // Only the action and its target vary between rules.
        return TFilter{u"invoice"_qs, u"subject"_qs, QString::fromUtf8(action), QString::fromUtf8(target), {}, false, false};
    }

    std::unique_ptr<MailStore> store;
    std::unique_ptr<ScriptEngine> engine;
    std::unique_ptr<ProgramAssistantActions> actions;
    QStringList log;
};

// Copy to A, move to B, copy to C: the mailboxes A and B hold the message, C is not written.
TEST_F(ProgramAssistantActionsTest, CopyMoveCopyStoresInTheFirstTwo)
{
    TmsMessage message = Message();
    AssistantRun run({Rule("copy", "A"), Rule("move", "B"), Rule("copy", "C")}, true, *actions);
    EXPECT_FALSE(run.FilterMessage(message, u"Main"_qs));
    for (const char* box : {"A", "B"}) {
        QFile file(Path(u"mail/%1.mbx"_qs.arg(QLatin1String(box))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << box;
        EXPECT_TRUE(file.readAll().contains("Subject: invoice 7")) << box;
    }
    EXPECT_FALSE(QFile::exists(Path(u"mail/C.mbx"_qs)));
    EXPECT_TRUE(StatusLetters(message).startsWith(u'D'));
    EXPECT_TRUE(log.isEmpty());
}

// A mailbox that cannot be written: the move is logged and the message stays undeleted.
TEST_F(ProgramAssistantActionsTest, FailedMoveLeavesTheMessage)
{
    // A directory at the mailbox file's path makes writing B fail.
    ASSERT_TRUE(QDir(root.path()).mkpath(u"mail/B.mbx"_qs));
    TmsMessage message = Message();
    AssistantRun run({Rule("move", "B")}, true, *actions);
    EXPECT_FALSE(run.FilterMessage(message, u"Main"_qs));
    EXPECT_FALSE(StatusLetters(message).contains(u'D'));
    EXPECT_EQ(log.size(), 1);
    // The failed move puts the message into no other mailbox file either.
    EXPECT_FALSE(QFile::exists(Path(u"mail/In.mbx"_qs)));
}

}  // namespace
}  // namespace kiv::test
