/*
 * Runs the queued send against the live Postfix and Dovecot of ServerEnv. Three messages are
 * queued in Out: one with program-only header lines and a Bcc, one to an unknown recipient, and
 * one naming no account or server. After the threaded run, the log and the Out and Sent mailboxes
 * are checked. So are the copies each recipient fetches by POP3: the program-only fields and the
 * Bcc address must be absent on the wire, and Message-ID must agree between filed and delivered
 * copies.
 */
#include "send_test_support.h"

#include "server_mail.h"

#include <QRegularExpression>
#include <QUuid>

namespace kiv {
namespace {

using test::QueuedMessage;
using test::ServerEnv;

// The queued run against the Postfix and Dovecot started for this test run. Users u23 to
// u34 belong to these tests.
class SendServerTest : public test::SendTest {
protected:
    const ServerEnv& env = ServerEnv::Get();

    QString User(int n) const { return env.User(n); }

    // Stored under "main" because the run's lookup lower-cases names; the account itself is named
    // Main.
    void AddSubmissionAccount(int user) { accounts.insert(QStringLiteral("main"), test::SubmissionAccount(env, user)); }

    QList<QByteArray> Fetch(int user, int count) const { return test::FetchMail(env, user, count); }
};

// Returns the text after the colon and any blanks on the first line in message starting with name,
// letter case ignored, without a trailing CR; empty when no line matches.
QByteArray HeaderValueOf(const QByteArray& message, const QByteArray& name)
{
    const QRegularExpression line(QStringLiteral("(?im)^") + QString::fromLatin1(name) + QStringLiteral(":[ \\t]*(.*?)\\r?$"));
    return line.match(QString::fromUtf8(message)).captured(1).toUtf8();
}

TEST_F(SendServerTest, QueuedMailReachesPostfixAndARefusedMessageStaysInOut)
{
    AddSubmissionAccount(23);
    settings.defaultAccount = QStringLiteral("Main");
    // A fresh UUID in each subject keeps these messages apart from any others in the mailboxes.
    const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const QByteArray privateLines = "X-Bcc: " + User(24).toUtf8() + "\r\nX-Sig-Local: -1\r\nX-Attachments: 0\r\n"
                                    "X-Mark: 3\r\nX-Found: In\r\n";
    const QString smtp = QStringLiteral("%1:%2").arg(env.host).arg(env.submissionPort);
    Queue({"first " + token, User(23), "Main", smtp, privateLines, "Hello.\r\n"});
    Queue({"second " + token, "nobody-here@" + env.domain, "Main", smtp, {}, "Refused.\r\n"});
    // With no X-Account or X-SMTP this one relies on defaultAccount "Main", so all three go
    // through the same account and server.
    Queue({"third " + token, User(25), {}, {}, {}, "Default account.\r\n"});

    const std::unique_ptr<QueuedSendRun> run = MakeRun();
    run->SetDialogueMode(DialogueRunner::Mode::Thread);
    ASSERT_TRUE(run->Start(false));
    ASSERT_TRUE(test::WaitForSignal(run.get(), &QueuedSendRun::ended, 60000));

    EXPECT_TRUE(LogText().contains("<li>2 messages sent, 1 message failed\n")) << qPrintable(LogText());
    // All three messages share one server and account, so exactly one login is expected in the
    // log.
    EXPECT_EQ(LogText().count("<li>Logging into "), 1);
    const QList<QByteArray> out = Messages("Out");
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out[0].contains("Subject: second " + token));

    const QList<QByteArray> sent = Messages("Sent");
    ASSERT_EQ(sent.size(), 2);
    // User 24 gets only the Bcc copy of the first message, so its Message-ID must equal user 23's.
    const QList<QList<QByteArray>> delivered = {Fetch(23, 1), Fetch(24, 1), Fetch(25, 1)};
    for (const QList<QByteArray>& box : delivered)
        ASSERT_EQ(box.size(), 1);
    EXPECT_EQ(HeaderValueOf(delivered[1][0], "Message-ID"), HeaderValueOf(delivered[0][0], "Message-ID"));  // the Bcc copy
    for (int i = 0; i < 2; ++i) {
        const QByteArray& filed = sent[i];
        // sent[0] is the first message, delivered to user 23; sent[1] is the third, delivered to
        // user 25.
        const QByteArray& wire = i == 0 ? delivered[0][0] : delivered[2][0];
        SCOPED_TRACE(i);
        EXPECT_TRUE(filed.contains("X-SMTP: " + smtp.toUtf8() + "\r\n"));
        EXPECT_TRUE(filed.contains("X-Account: Main\r\n"));
        const QByteArray id = HeaderValueOf(wire, "Message-ID");
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^<[0-9a-f]{32}@example\\.test>$")).match(QString::fromUtf8(id)).hasMatch()) << id.constData();
        EXPECT_EQ(HeaderValueOf(filed, "Message-ID"), id);
        EXPECT_TRUE(ParseDate(QString::fromUtf8(HeaderValueOf(wire, "Date"))).valid());
        const QByteArray header = wire.left(wire.indexOf("\r\n\r\n")).toLower();
        for (const char* name : {"\nstatus:", "\nx-account:", "\nx-smtp:", "\nx-bcc:", "\nx-sig-local:", "\nx-attachments:",
                                 "\nx-mark:", "\nx-found:"})
            EXPECT_FALSE(header.contains(name)) << name;
        // The Bcc address must not appear anywhere in the delivered copy, body included.
        EXPECT_FALSE(wire.contains(User(24).toUtf8()));
    }
    // The filed copy alone keeps the X-Bcc line.
    EXPECT_TRUE(sent[0].contains("X-Bcc: " + User(24).toUtf8() + "\r\n"));
}

}  // namespace
}  // namespace kiv
