/*
 * Runs `sendmessage` against a live mail server described by `ServerEnv`, with submission over
 * STARTTLS and login. `SetUp` builds the core application and the base fixture, turns on
 * `smtpOnWorker`, and then replaces the base fixture's run with one whose host is `EventHost`, so
 * Qt events are served while the send waits. Each test first writes an account named Main, which
 * matches `currentAccount`. It then composes through `Compose` and checks the error code, the
 * `sent.mbx` and `out.mbx` files, and what the recipients' mailboxes received.
 */
#include "message_command_test.h"

#include "server_env.h"
#include "server_mail.h"
#include "test_support.h"
#include "transfer/account.h"

#include <QUuid>

namespace kiv {
namespace {

using test::ServerEnv;

// Serves the window's events while the run waits, as the program's host does.
class EventHost : public test::FakeScriptHost {
public:
    // Qt's pending events are processed first, so work queued on the event loop during a send is
    // delivered while the run waits; the fake host's own result is still what the run gets back.
    bool ProcessEvents() override
    {
        QCoreApplication::processEvents();
        return FakeScriptHost::ProcessEvents();
    }
};

// `sendmessage` against the Postfix and Dovecot started for this test run; users u30 to u34
// belong to these tests.
class SendMessageServerTest : public test::MessageCommandTest {
protected:
    const ServerEnv& env = ServerEnv::Get();
    EventHost events;

    void SetUp() override
    {
        test::CoreApplication();
        MessageCommandTest::SetUp();
        environment.smtpOnWorker = true;
        // The run is rebuilt only after the flag is set, so it is built from an environment that
        // already has `smtpOnWorker` on and uses `EventHost` instead of the base fixture's host.
        run = std::make_unique<ScriptRun>(events, environment);
        run->currentAccount = QStringLiteral("Main");
    }

    // The POP user and password fields supply the SMTP login here; because the `ASSERT` is in a
    // void helper, a failed write only returns from the helper, not from the test.
    void AddAccount(int user, const QString& password)
    {
        Account account;
        account.name = QStringLiteral("Main");
        account.smtp = QStringLiteral("%1:%2").arg(env.host).arg(env.submissionPort);
        account.smtpSecurity = Security::StartTls;
        account.caFile = env.caFile;
        account.smtpAuth = true;
        account.popUser = env.User(user);
        account.popPass = password;
        ASSERT_TRUE(AccountsFile(environment.accountsFile).Write(account));
    }

    // Recipients and subject are stored as variables and passed by name, so the commands must
    // resolve `$to`, `$bcc` and `$subject` to their values.
    void Compose(const QString& subject)
    {
        run->DirectSet("$to", env.User(31));
        run->DirectSet("$bcc", env.User(32));
        run->DirectSet("$subject", subject);
        Do("setheader", {"%m", "From", env.User(30)});
        Do("addto", {"%m", "$to"});
        Do("setheader", {"%m", "X-Bcc", "$bcc"});
        Do("setheader", {"%m", "Subject", "$subject"});
        Do("assignbody", {"%m", "Sent by a script."});
    }
};

TEST_F(SendMessageServerTest, TheMessageReachesPostfixAndItsCopyIsFiledAsSent)
{
    AddAccount(30, env.password);
    // A fresh UUID subject lets the checks tell this run's message apart from others in `sent.mbx`
    // and in the fetched mail.
    const QString subject = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Compose(subject);
    Do("sendmessage", {"%m"});
    EXPECT_EQ(ErrorCode(), "");
    EXPECT_TRUE(events.calls.contains(QStringLiteral("Log: 1 SCRIPT: Sending mail via %1:%2 SMTP server")
                                          .arg(env.host)
                                          .arg(env.submissionPort)));

    const QByteArray sent = Read("mail/sent.mbx");
    EXPECT_TRUE(sent.contains("\r\nStatus: RS\r\n")) << sent.constData();
    EXPECT_TRUE(sent.contains("Subject: " + subject.toUtf8() + "\r\n"));
    EXPECT_TRUE(sent.contains("X-Bcc: " + env.User(32).toUtf8() + "\r\n"));
    EXPECT_FALSE(QFile::exists(Path("mail/out.mbx")));

    const QList<QByteArray> to = test::FetchMail(env, 31, 1);
    const QList<QByteArray> bcc = test::FetchMail(env, 32, 1);
    ASSERT_EQ(to.size(), 1);
    ASSERT_EQ(bcc.size(), 1);
    EXPECT_TRUE(to[0].contains("Subject: " + subject.toUtf8()));
    // Only the header block, up to the first blank line, is searched after lowercasing; the
    // leading `\n` anchors each name to the start of a line, so the sent copy keeps Status and
    // X-Bcc while the delivered copy must not.
    const QByteArray header = to[0].left(to[0].indexOf("\r\n\r\n")).toLower();
    for (const char* name : {"\nstatus:", "\nx-bcc:"})
        EXPECT_FALSE(header.contains(name)) << name;
    // The blind-copy address must appear nowhere in the To recipient's copy, not even in the body
    // or the trace headers.
    EXPECT_FALSE(to[0].contains(env.User(32).toUtf8()));
}

TEST_F(SendMessageServerTest, ARefusedLoginLeavesTheMessageInOut)
{
    // User 33 with a wrong password makes the login fail, so the message must stay queued in
    // `out.mbx` and no `sent.mbx` may be created.
    AddAccount(33, QStringLiteral("wrong password"));
    Compose(QStringLiteral("refused"));
    Do("sendmessage", {"%m"});
    EXPECT_EQ(ErrorCode(), "1310");
    EXPECT_TRUE(Read("mail/out.mbx").contains("\r\nStatus: RS\r\n"));
    EXPECT_FALSE(QFile::exists(Path("mail/sent.mbx")));
}

}  // namespace
}  // namespace kiv
