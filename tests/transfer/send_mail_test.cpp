/*
 * Tests sending one composed message at once through TSendMail against a fake SMTP peer, and the
 * UI-thread send host's waiting while a script runs. Each case composes the same message with
 * program-only headers, a Bcc and an attachment on a long path, sends it, and then checks the
 * failed flag given to the composer callback. It also checks which mailbox, Sent, Out or neither,
 * holds a copy. Further checks cover the headers the filed copy keeps and the ones the copy on the
 * wire drops.
 */
#include "send_test_support.h"

#include "fake_peer.h"
#include "test_support.h"
#include "transfer/send_dialogue.h"
#include "transfer/send_mail.h"

#include <QDir>
#include <QFileInfo>

namespace kiv {
namespace {

using test::FakeConnection;
using test::FakePeer;

class SendMailTest : public test::SendTest {
protected:
    // A path longer than a file name may be, so that only the full path can name it again.
    QString AttachedFile() const { return AttachFolder() + u'/' + QString(250, u'd') + QStringLiteral("/notes.txt"); }

    // Builds the message as the composer hands it over, with X-Account, X-SMTP, X-Attachments and
    // Status headers that must not reach the wire, and a Bcc that must only be filed.
    TmsMessage Composed(const QString& server)
    {
        TmsMessage message;
        message.Sender = {QStringLiteral("Sender"), QStringLiteral("sender@example.test")};
        message.Recipients.AddAddress(QStringLiteral("reader@example.test"), QString());
        message.BCC.AddAddress(QStringLiteral("hidden@example.test"), QString());
        message.Subject = QStringLiteral("At once");
        message.Body = {QStringLiteral("Hello.")};
        message.Headers << QStringLiteral("X-Account: Main") << QStringLiteral("X-SMTP: ") + server
                        << QStringLiteral("X-Attachments: 1") << QStringLiteral("Status: R");
        const QString file = AttachedFile();
        // The 250-character folder does not exist yet, so it is made before the attachment file is
        // written into it.
        QDir().mkpath(QFileInfo(file).path());
        test::WriteFile(file, "attached text\r\n");
        message.Attachments.AddFile(file);
        return message;
    }

    // Sends at once and gives the failed flag passed to the composer.
    std::optional<bool> SendAtOnce(const TmsMessage& message)
    {
        std::optional<bool> failed;
        const int row = rows.AddTask(QStringLiteral("Sending message"));
        TSendMail send(message, row, [&](bool f) { failed = f; },
                       {store, rows, [this](const QString& name) -> std::optional<Account> {
                            const auto found = accounts.constFind(name.toLower());
                            return found == accounts.constEnd() ? std::nullopt : std::optional<Account>(*found);
                        },
                        hooks, settings});
        send.Start();
        // The wait's result is ignored; if the callback never ran, failed stays nullopt and the
        // caller's comparison with a set flag fails.
        test::WaitForSignal(&send, &TSendMail::ended);
        return failed;
    }
};

TEST_F(SendMailTest, WhereTheMessageEndsUpAfterEachOutcome)
{
    // Each case gives the peer state, the RCPT or QUIT to refuse, whether the account names the
    // server, the expected failed flag and the mailbox expected to hold the message.
    struct Case {
        const char* name;
        bool serverUp;
        QByteArray refuse;  // a recipient, or "QUIT"
        bool accountHasServer;
        bool failed;
        QString filedIn;  // empty: only the composer keeps it
    };
    // "Refused after the login" makes the peer answer 550 to the RCPT holding "reader@", so the
    // send fails and no mailbox gets a copy; "server unreachable" fails and files the message in
    // Out; a refused QUIT still counts as sent.
    const Case cases[] = {
        {"sent", true, {}, true, false, "Sent"},
        {"server unreachable", false, {}, true, true, "Out"},
        {"refused after the login", true, "reader@", true, true, {}},
        {"no server known for the account", false, {}, false, true, "Out"},
        {"sent, QUIT refused", true, "QUIT", true, false, "Sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mailbox files are removed so counts from an earlier case do not carry into the next.
        QFile::remove(Path("sent.mbx"));
        QFile::remove(Path("out.mbx"));
        QList<QByteArray> received;
        std::unique_ptr<FakePeer> peer;
        // Without a peer, the server is a port found unused, so nothing answers there.
        QString server = QStringLiteral("127.0.0.1:%1").arg(test::UnusedPort());
        if (c.serverUp) {
            const QList<QByteArray> refuse = c.refuse.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{c.refuse};
            // refuse is copied into the lambda because the list is local to this block, while the
            // peer serves the connection after the block has ended.
            peer = std::make_unique<FakePeer>([&, refuse](FakeConnection& conn) { ServeSmtp(conn, &received, refuse); });
            server = peer->HostAndPort();
        }
        AddAccount("Main", c.accountHasServer ? server : QString(), "sender@example.test");
        EXPECT_EQ(SendAtOnce(Composed(server)), std::optional<bool>(c.failed));
        if (peer) {
            EXPECT_EQ(peer->Finish(), QString());
        }
        EXPECT_EQ(Messages("Sent").size(), c.filedIn == "Sent" ? 1 : 0);
        EXPECT_EQ(Messages("Out").size(), c.filedIn == "Out" ? 1 : 0);
        if (!c.filedIn.isEmpty()) {
            const QByteArray filed = Messages(c.filedIn).value(0);
            // The filed copy keeps X-SMTP only when the account names that server; in the
            // no-server case the line naming the unused port is gone.
            EXPECT_EQ(filed.contains("X-SMTP: " + server.toUtf8() + "\r\n"), c.accountHasServer) << filed.constData();
            EXPECT_TRUE(filed.contains("X-Account: Main\r\n"));
            // The filed copy names the attachment by its full path, which is why AttachedFile's
            // folder name is longer than a single file name may be.
            EXPECT_TRUE(filed.contains("Attachment Converted: \"" + AttachedFile().toUtf8() + "\"\r\n"));
            EXPECT_TRUE(filed.contains("X-Bcc: hidden@example.test\r\n"));
            EXPECT_TRUE(filed.contains("Message-ID: <"));
        }
        if (c.filedIn == QStringLiteral("Sent")) {
            ASSERT_EQ(received.size(), 1);
            // Only the header, up to the first blank line, is searched; "hidden" covers the Bcc
            // address itself.
            const QByteArray wire = received[0].left(received[0].indexOf("\r\n\r\n"));
            for (const char* name : {"X-Account", "X-SMTP", "X-Attachments", "Status", "X-Bcc", "hidden"})
                EXPECT_FALSE(wire.contains(name)) << name;
            EXPECT_TRUE(wire.contains("Message-ID: <"));
            EXPECT_TRUE(wire.contains("Date: "));
            EXPECT_TRUE(received[0].contains("notes.txt"));
        }
    }
}

// While a script runs on the UI thread, the dialogue's next message waits for it: the host
// asks again until the script has ended, and takes the message only then.
TEST(UiThreadSendHostTest, NextWaitsWhileAScriptRuns)
{
    // ScriptRunning says a script runs three times, then no more; Next fails the test if it is
    // reached before then.
    struct Inner : SendHost {
        int scriptLeft = 3;  // answers "a script runs" this often
        int taken = 0;
        std::optional<OutgoingItem> Next() override
        {
            EXPECT_EQ(scriptLeft, 0);
            ++taken;
            return OutgoingItem{7, {}, {}};
        }
        bool Progress(int, int, qint64) override { return true; }
        void Report(const DialogueEvent&) override {}
        // For 3, 2 and 1 this returns true and counts down to 0; from then on the first test is
        // false and scriptLeft never goes below zero.
        bool ScriptRunning() override { return scriptLeft > 0 && scriptLeft-- > 0; }
    };
    QObject context;
    Inner inner;
    UiThreadSendHost host(&context, inner);
    // host.Next asks inner.ScriptRunning until it is false and only then takes inner's item, so
    // taken must be 1 and the id 7.
    const std::optional<OutgoingItem> item = host.Next();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->id, 7);
    EXPECT_EQ(inner.taken, 1);
}

}  // namespace
}  // namespace kiv
