#include "automation/program_assistant_actions.h"
#include "automation/program_assistants.h"
#include "automation/script_engine.h"
#include "check_server_fixture.h"
#include "fake_script_host.h"

namespace kiv::test {
namespace {

// A real check of a Dovecot account, with the program's incoming assistants between the
// download and the account's mailbox.
class AssistantServerTest : public CheckServerFixture {
protected:
    void SetUp() override
    {
        CheckServerFixture::SetUp();
        environment.mailFolder = dir.filePath(u"mail"_qs) + u'/';
        environment.scriptFolder = dir.filePath(u"scripts"_qs) + u'/';
        environment.store = store.get();
        engine = std::make_unique<ScriptEngine>(host, environment);
        actions = std::make_unique<ProgramAssistantActions>(*store, *engine, [this](const QString& text) {
            log.append(text);
        });
        assistants = std::make_unique<ProgramAssistants>(dir.filePath(u"filters.ini"_qs), u"KivMail"_qs, *actions);
    }

    void Prepare(CheckRunner& runner) override
    {
        runner.SetFilter([this](TmsMessage& message, bool incoming, const QString& account) {
            return assistants->FilterMessage(message, incoming, account);
        });
    }

    static TFilter Rule(const char* action, const char* target)
    {
        return TFilter{u"invoice"_qs, u"subject"_qs, QString::fromUtf8(action), QString::fromUtf8(target), {}, false,
                       false};
    }

    FakeScriptHost host;
    ScriptEnvironment environment;
    std::unique_ptr<ScriptEngine> engine;
    std::unique_ptr<ProgramAssistantActions> actions;
    std::unique_ptr<ProgramAssistants> assistants;
    QStringList log;
};

// Copy to A, move to B, copy to C: A and B receive the message, the account's mailbox does
// not, C is never written because the move stops the run, and the server lets the message go.
TEST_F(AssistantServerTest, CopyMoveCopyOnARealCheck)
{
    for (const TFilter& rule : {Rule("copy", "A"), Rule("move", "B"), Rule("copy", "C")})
        assistants->lists().Add(true, rule);
    Deliver(env, 16, PlainMessage("invoice 7"));
    Deliver(env, 16, PlainMessage("a letter"));

    Check({AccountFor(u"In"_qs, 16, Security::Tls)});

    EXPECT_FALSE(rows.errors) << rows.log.join('\n').toStdString();
    EXPECT_EQ(Subjects(u"A"_qs), QStringList{u"invoice 7"_qs});
    EXPECT_EQ(Subjects(u"B"_qs), QStringList{u"invoice 7"_qs});
    EXPECT_EQ(Subjects(u"In"_qs), QStringList{u"a letter"_qs});
    EXPECT_FALSE(QFile::exists(dir.filePath(u"mail/C.mbx"_qs)));
    EXPECT_EQ(OnServer(16), 0);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

}  // namespace
}  // namespace kiv::test
