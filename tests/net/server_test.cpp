/*
 * Sends mail through real local SMTP servers and reads it back over POP3. The tests check that
 * messages arrive unchanged, that recipients, refusals and certificate checks behave, and that
 * cancelling leaves mail on the server. ServerEnv supplies host, ports, password and CA, and the
 * Mode table pairs each SMTP security with a POP3 one, picking their ports through pointers to
 * ServerEnv members. SetUpSmtp and SetUpPop configure the clients and Send streams a byte message,
 * while FetchAll polls until delivery, then retrieves and deletes. Each test therefore uses its
 * own user number and leaves its mailbox empty, and WithoutServerHeaders strips trace headers
 * before comparison.
 */
#include <QBuffer>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include "net/errors.h"
#include "net/pop_client.h"
#include "net/smtp_client.h"
#include "net/smtp_message.h"
#include "mime/message.h"
#include "error_text.h"
#include "server_env.h"
#include "test_support.h"

namespace kiv {
namespace {

using test::ServerEnv;

// smtpPort and popPort are pointers to ServerEnv members, read as env.*mode.smtpPort, so the table
// can be built before ServerEnv::Get has loaded any values.
struct Mode {
    const char* name;
    Security smtpSecurity;
    int ServerEnv::*smtpPort;
    bool authenticate;
    Security popSecurity;
    int ServerEnv::*popPort;
};

// "plain" uses the SMTP port without login. "starttls" uses submission with login and STLS on the
// plain POP3 port, and "tls" uses the implicit-TLS ports on both sides.
const Mode kModes[] = {
    {"plain", Security::None, &ServerEnv::smtpPort, false, Security::None, &ServerEnv::pop3Port},
    {"starttls", Security::StartTls, &ServerEnv::submissionPort, true, Security::StartTls, &ServerEnv::pop3Port},
    {"tls", Security::Tls, &ServerEnv::smtpsPort, true, Security::Tls, &ServerEnv::pop3sPort},
};

class MailServerTest : public ::testing::Test {
protected:
    // Host name lookups need the application object, as they have in the program.
    void SetUp() override { test::CoreApplication(); }

    const ServerEnv& env = ServerEnv::Get();

    // The host uses env.host rather than an address because the certificate check compares it with
    // the name in the certificate.
    QString HostPort(int port) const { return QStringLiteral("%1:%2").arg(env.host).arg(port); }

    void SetUpPop(TmsPOPClient& pop, int user, Security security, int port) const {
        pop.SetHost(HostPort(port));
        pop.SetSecurity(security);
        // The first TLS value adds the test CA and the second is the pin, left empty here; the
        // certificate test sets both.
        pop.SetTls({env.caFile, QString()});
        pop.SetUserName(env.User(user));
        pop.SetPassword(env.password);
        pop.SetTimeOut(10);
    }

    void SetUpSmtp(TmsASMTPClient& smtp, const Mode& mode, int user) const {
        smtp.SetHost(HostPort(env.*mode.smtpPort));
        smtp.SetSecurity(mode.smtpSecurity);
        smtp.SetTls({env.caFile, QString()});
        // Only the authenticated modes set credentials; without a user name the client sends no
        // AUTH.
        if (mode.authenticate) {
            smtp.SetUsername(env.User(user));
            smtp.SetPassword(env.password);
        }
        smtp.SetTimeOut(10);
    }

    // A message whose body holds the lines SMTP and POP3 must escape, 8-bit text, a long line
    // and enough filler to take several blocks.
    QByteArray MakeMessage(const QString& to, int fillerLines) const {
        // The random token makes each message unique, so fetched messages can be matched to the
        // ones sent.
        const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QByteArray m;
        m += "Message-ID: <" + token + "@client.example>\r\n";
        m += "Date: Sun, 13 Dec 2026 12:00:00 +0000\r\n";
        m += "From: Sender <sender@" + env.domain.toUtf8() + ">\r\n";
        m += "To: " + to.toUtf8() + "\r\n";
        m += "Subject: round trip " + token + "\r\n";
        m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
        // The lines ".", ".." and ".leading dot" must be dot-stuffed on the way in and unstuffed
        // on the way out; the UTF-8 text exercises the 8bit transfer path.
        m += ".\r\n..\r\n.leading dot\r\n\r\n\r\nGr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln\r\n";
        // This 900-byte line must arrive unsplit for the byte comparison to hold.
        m += QByteArray(900, 'x') + "\r\n";
        for (int i = 0; i < fillerLines; ++i) {
            // Each filler line is about 80 bytes, so 4000 lines add roughly 320 KB.
            m += "filler line " + QByteArray::number(i) + " " + QByteArray(60, 'f') + "\r\n";
        }
        // A lone dot followed by more text checks that only the real terminator ends DATA and
        // RETR.
        m += ".\r\nlast line\r\n";
        return m;
    }

    void Send(TmsASMTPClient& smtp, const QByteArray& message, const QString& to) const {
        QBuffer source;
        source.setData(message);
        source.open(QIODevice::ReadOnly);
        // The envelope sender is fixed, and `to` is the only envelope recipient.
        smtp.Send(source, QStringLiteral("sender@") + env.domain, {to});
    }

    // Waits until the mailbox holds `count` messages, fetches them all and deletes them.
    QList<QByteArray> FetchAll(int user, Security security, int port, int count) const {
        TmsPOPClient pop;
        SetUpPop(pop, user, security, port);
        // Delivery is asynchronous, so this logs in up to 150 times, 100 ms apart (about 15 s plus
        // login time), until `count` messages are there. Each attempt takes a fresh login because
        // the count is read at login.
        for (int attempt = 0; attempt < 150; ++attempt) {
            pop.Login();
            if (pop.MessageCount() >= count) {
                break;
            }
            pop.Quit();
            QThread::msleep(100);
        }
        EXPECT_EQ(pop.MessageCount(), count);
        QList<QByteArray> messages;
        for (int i = 0; i < pop.MessageCount(); ++i) {
            pop.SetCurrentMessage(i);
            EXPECT_EQ(pop.GetMessageSize() > 0, true);
            EXPECT_FALSE(pop.GetUniqueId().isEmpty());
            QBuffer target;
            target.open(QIODevice::WriteOnly);
            pop.RetrieveMessage(target);
            messages << target.data();
            // Under POP3 rules the deletion takes effect at the Quit below, which empties the
            // mailbox for later uses of this user.
            pop.DeleteMessage();
        }
        pop.Quit();
        return messages;
    }

    // Drops the trace headers the servers put in front of a delivered message.
    static QByteArray WithoutServerHeaders(const QByteArray& delivered) {
        // The walk starts at the first line. A line whose lowercased name begins with one of these
        // names is dropped, as is a folded continuation after one, and the first other line ends
        // the walk. For "Return-Path: <a>\r\nReceived: from x\r\n\tby y\r\nSubject: s" the result
        // starts at "Subject: s".
        static const QList<QByteArray> added = {"return-path:", "x-original-to:", "delivered-to:", "received:"};
        qsizetype pos = 0;
        bool inAdded = false;
        while (pos < delivered.size()) {
            const qsizetype end = delivered.indexOf("\r\n", pos);
            const QByteArray line = delivered.mid(pos, end - pos).toLower();
            // Continuations are dropped only once a trace header has been seen, so a message that
            // starts with a folded line is returned whole.
            const bool continuation = line.startsWith(' ') || line.startsWith('\t');
            const bool isAdded = std::any_of(added.begin(), added.end(), [&](const QByteArray& name) {
                return line.startsWith(name);
            });
            if (!(isAdded || (continuation && inAdded))) {
                break;
            }
            inAdded = true;
            pos = end + 2;
        }
        return delivered.mid(pos);
    }
};

TEST_F(MailServerTest, MessagesTravelThroughPostfixAndDovecotUnchangedInEverySecurityMode) {
    // Users 1 to 3, one per mode, so each mode's mailbox holds only its own message.
    int user = 1;
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        const QString to = env.User(user);
        const QByteArray message = MakeMessage(to, 4000);
        TmsASMTPClient smtp;
        SetUpSmtp(smtp, mode, user);
        smtp.Login();
        // IsEncrypted must follow the chosen security, STARTTLS included.
        EXPECT_EQ(smtp.IsEncrypted(), mode.smtpSecurity != Security::None);
        Send(smtp, message, to);
        smtp.Quit();

        const QList<QByteArray> fetched = FetchAll(user, mode.popSecurity, env.*mode.popPort, 1);
        ASSERT_EQ(fetched.size(), 1);
        // Byte equality covers the dot-stuffing, the 8-bit text, the long line and the trailing
        // lone dot.
        EXPECT_TRUE(WithoutServerHeaders(fetched[0]) == message);
        ++user;
    }
}

TEST_F(MailServerTest, OneSessionSendsSeveralMessages) {
    const int user = 7;
    const QString to = env.User(user);
    const QList<QByteArray> messages = {MakeMessage(to, 1), MakeMessage(to, 2), MakeMessage(to, 3)};
    TmsASMTPClient smtp;
    // Three messages go over one STARTTLS session and come back over POP3S, so the session must
    // accept a new MAIL after each DATA.
    SetUpSmtp(smtp, kModes[1], user);
    smtp.Login();
    for (const QByteArray& message : messages) {
        Send(smtp, message, to);
    }
    smtp.Quit();
    QList<QByteArray> fetched = FetchAll(user, Security::Tls, env.pop3sPort, 3);
    for (QByteArray& message : fetched) {
        message = WithoutServerHeaders(message);
    }
    // Delivery order is not assumed: each sent message is looked up among the fetched ones.
    for (const QByteArray& message : messages) {
        EXPECT_TRUE(fetched.contains(message));
    }
}

// A message object is encoded and delivered to To, Cc and Bcc; the Bcc address reaches its
// mailbox but appears in no delivered text.
TEST_F(MailServerTest, MessageObjectsReachEveryRecipientAndBccStaysHidden) {
    // Three separate users, so each recipient's delivery is checked on its own.
    const int to = 9, cc = 10, bcc = 11;
    TmsMessage message;
    message.Sender = {QStringLiteral("Sender"), QStringLiteral("sender@") + env.domain};
    message.Recipients.AddAddress(env.User(to), QStringLiteral("Tö"));
    message.CC.AddAddress(env.User(cc), QString());
    message.BCC.AddAddress(env.User(bcc), QString());
    message.Subject = QStringLiteral("Grüße aus Köln");
    message.Body = {QStringLiteral("first"), QStringLiteral("."), QStringLiteral(".. two dots"), QStringLiteral("last")};
    TmsASMTPClient smtp;
    SetUpSmtp(smtp, kModes[1], to);
    // SendMailMessage encodes and sends in one call, and the Bcc user's mailbox receiving the
    // message shows the envelope included that address.
    SendMailMessage(smtp, message);

    for (const int user : {to, cc, bcc}) {
        const QList<QByteArray> fetched = FetchAll(user, Security::StartTls, env.pop3Port, 1);
        ASSERT_EQ(fetched.size(), 1);
        // Trace headers are removed first because in the Bcc mailbox the delivery headers name
        // that address.
        EXPECT_FALSE(WithoutServerHeaders(fetched[0]).contains(env.User(bcc).toUtf8()));
        TmsMessage received;
        received.LoadFromBytes(fetched[0]);
        EXPECT_EQ(received.Subject, message.Subject);
        // The body lines "." and ".. two dots" and the non-ASCII subject must survive encoding and
        // decoding.
        EXPECT_EQ(received.Body, message.Body);
        EXPECT_EQ(received.Sender.Address, message.Sender.Address);
    }
}

TEST_F(MailServerTest, RefusalsCarryTheServerText) {
    TmsPOPClient pop;
    // User 4 over POP3S with a wrong password.
    SetUpPop(pop, 4, Security::Tls, env.pop3sPort);
    pop.SetPassword(QStringLiteral("wrong"));
    const QString popError = test::ErrorText<EmsServerError>([&] { pop.Login(); });
    EXPECT_TRUE(popError.startsWith(QLatin1String("-ERR")) && popError.contains(QLatin1String("Authentication failed")))
        << popError.toStdString();

    TmsASMTPClient smtp;
    // kModes[2] is implicit TLS with authentication, and the wrong password must give a reply
    // starting with 535.
    SetUpSmtp(smtp, kModes[2], 4);
    smtp.SetPassword(QStringLiteral("wrong"));
    const QString loginError = test::ErrorText<EmsServerError>([&] { smtp.Login(); });
    EXPECT_TRUE(loginError.startsWith(QLatin1String("535 "))) << loginError.toStdString();

    // The same client then logs in again with the right password, so a failed login must leave it
    // usable.
    smtp.SetPassword(env.password);
    smtp.Login();
    const QString nobody = QStringLiteral("nobody@") + env.domain;
    // An unknown local recipient is refused at RCPT with 550, and the reply names the address.
    const QString rcptError = test::ErrorText<EmsServerError>([&] { Send(smtp, MakeMessage(nobody, 1), nobody); });
    EXPECT_TRUE(rcptError.startsWith(QLatin1String("550 ")) && rcptError.contains(nobody)) << rcptError.toStdString();
    smtp.Quit();
}

TEST_F(MailServerTest, CertificatesAreCheckedAgainstTheCaTheHostNameOrThePin) {
    struct Case {
        const char* name;
        QString host;
        bool extraCa;
        QString pin;
        QString error;  // empty: the login must work
    };
    const Case cases[] = {
        {"extra CA and host name", env.host, true, QString(), QString()},
        {"system CAs only", env.host, false, QString(), QStringLiteral("certificate was refused")},
        {"host name not in the certificate", QStringLiteral("127.0.0.1"), true, QString(),
         QStringLiteral("host name did not match")},
        {"pinned certificate", QStringLiteral("127.0.0.1"), false, env.certSha256, QString()},
        {"pinned without colons", env.host, false, env.certSha256.toLower().remove(QLatin1Char(':')), QString()},
        {"wrong pin", env.host, true, QString(64, QLatin1Char('a')), QStringLiteral("pinned fingerprint")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmsPOPClient pop;
        SetUpPop(pop, 5, Security::Tls, env.pop3sPort);
        // This overrides the host that SetUpPop set, so the case's own name is the one checked.
        pop.SetHost(QStringLiteral("%1:%2").arg(c.host).arg(env.pop3sPort));
        pop.SetTls({c.extraCa ? env.caFile : QString(), c.pin});
        try {
            pop.Login();
            EXPECT_TRUE(c.error.isEmpty());
            EXPECT_TRUE(pop.IsEncrypted());
            pop.Quit();
        } catch (const EmsTlsError& error) {
            EXPECT_FALSE(c.error.isEmpty()) << error.what();
            EXPECT_TRUE(error.Message().contains(c.error)) << error.what();
            EXPECT_FALSE(pop.IsOpen());
        }
    }
}

TEST_F(MailServerTest, StartTlsChecksTheCertificateBeforeAnyCredential) {
    TmsASMTPClient smtp;
    SetUpSmtp(smtp, kModes[1], 6);
    // Empty TLS settings leave only the system CAs, which refuse the test certificate, so the
    // handshake must fail before any credential is sent.
    smtp.SetTls({});
    EXPECT_THROW(smtp.Login(), EmsTlsError);
    EXPECT_FALSE(smtp.IsOpen());
    TmsPOPClient pop;
    SetUpPop(pop, 6, Security::StartTls, env.pop3Port);
    pop.SetTls({});
    EXPECT_THROW(pop.Login(), EmsTlsError);
}

TEST_F(MailServerTest, CancelDuringRetrievalEndsItAndKeepsTheMessageOnTheServer) {
    const int user = 8;
    const QString to = env.User(user);
    TmsASMTPClient smtp;
    SetUpSmtp(smtp, kModes[0], user);
    smtp.Login();
    // 20000 filler lines, about 1.6 MB, so the retrieval spans many reads and Cancel lands
    // mid-transfer.
    Send(smtp, MakeMessage(to, 20000), to);
    smtp.Quit();

    TmsPOPClient pop;
    SetUpPop(pop, user, Security::Tls, env.pop3sPort);
    // MessageCount() is checked before each Login, so the loop ends right after the login that
    // finds the message, and that session stays open.
    for (int attempt = 0; attempt < 150 && pop.MessageCount() == 0; ++attempt) {
        pop.Login();
        if (pop.MessageCount() == 0) {
            pop.Quit();
            QThread::msleep(100);
        }
    }
    ASSERT_EQ(pop.MessageCount(), 1);
    int progressCalls = 0;
    pop.OnTransferProgress = [&](int percent, qint64 bytes, qint64) {
        ++progressCalls;
        EXPECT_GE(percent, 0);
        EXPECT_GT(bytes, 0);
        // Cancel is called inside the first progress report, and progressCalls ending at 1 shows
        // that no report follows it.
        pop.Cancel();
    };
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    EXPECT_EQ(test::ErrorText<EmsCanceledError>([&] { pop.RetrieveMessage(target); }), QStringLiteral("Operation has been canceled"));
    EXPECT_EQ(progressCalls, 1);
    EXPECT_FALSE(pop.IsOpen());
    // The cancelled session never reached QUIT, so a fresh plain POP3 session still finds the
    // message; FetchAll then removes it.
    EXPECT_EQ(FetchAll(user, Security::None, env.pop3Port, 1).size(), 1);
}

}  // namespace
}  // namespace kiv
