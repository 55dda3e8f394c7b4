/*
 * Tests TmsASMTPClient against FakePeer scripts that play an SMTP server. It also covers the EHLO
 * capability parser and the host and port parsing shared with TmsPOPClient. ServeGreeting sends
 * the banner, accepts any EHLO and lists the given extensions. Prepare points the client at the
 * peer with a fixed HELO name, so scripts can expect exact EHLO lines. An empty peer.Finish()
 * means every Expect matched in order, and Lines() shows what reached the server when a test stops
 * early.
 */
#include <QBuffer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "error_text.h"
#include "fake_peer.h"
#include "net/errors.h"
#include "net/pop_client.h"
#include "net/smtp_client.h"

namespace kiv {
namespace {

using test::FakeConnection;
using test::FakePeer;

void ServeGreeting(FakeConnection& c, const QByteArray& extensions) {
    c.Send("220 fake ESMTP\r\n");
    // Only the prefix is checked, so this helper works whatever name the client greets with.
    c.Expect("EHLO ", true);
    // Each entry in `extensions` must be a "250-" line ending in CR LF, because "250 HELP" is what
    // ends the reply.
    c.Send("250-fake\r\n" + extensions + "250 HELP\r\n");
}

class SmtpFakeTest : public ::testing::Test {
protected:
    void Prepare(FakePeer& peer) {
        client.SetHost(peer.HostAndPort());
        client.SetTimeOut(5);
        client.SetHeloName(QStringLiteral("client.example"));
    }
    void Send(const QByteArray& message, const QStringList& recipients) {
        QBuffer source;
        source.setData(message);
        source.open(QIODevice::ReadOnly);
        client.Send(source, QStringLiteral("me@example.test"), recipients);
    }
    TmsASMTPClient client;
};

TEST(SmtpCapabilitiesTest, ReadsTheWholeEhloReply) {
    const SmtpCapabilities caps = SmtpCapabilities::FromEhloReply(
        {"250-mail.example greets you", "250-PIPELINING", "250-SIZE 10240000", "250-STARTTLS",
         "250-AUTH PLAIN login CRAM-MD5", "250-8BITMIME", "250 SMTPUTF8"});
    EXPECT_TRUE(caps.extended);
    // Mechanism names are upper-cased, so "login" becomes "LOGIN", and the SIZE value becomes
    // sizeLimit.
    EXPECT_EQ(caps.authMechanisms, (QStringList{"PLAIN", "LOGIN", "CRAM-MD5"}));
    EXPECT_TRUE(caps.startTls);
    EXPECT_EQ(caps.sizeLimit, 10240000);
    EXPECT_TRUE(caps.eightBitMime);
    EXPECT_TRUE(caps.smtpUtf8);

    // The older "AUTH=LOGIN" form is read as well.
    EXPECT_EQ(SmtpCapabilities::FromEhloReply({"250-old.example", "250 AUTH=LOGIN"}).authMechanisms,
              QStringList{"LOGIN"});
    const SmtpCapabilities bare = SmtpCapabilities::FromEhloReply({"250 mail.example"});
    EXPECT_TRUE(bare.authMechanisms.isEmpty());
    EXPECT_FALSE(bare.startTls);
    // Without SIZE the limit is -1, not 0.
    EXPECT_EQ(bare.sizeLimit, -1);
}

TEST_F(SmtpFakeTest, GreetsWithAQualifiedNameOrAnAddressLiteral) {
    QByteArray ehlo;
    FakePeer peer([&](FakeConnection& c) {
        c.Send("220 fake\r\n");
        ehlo = c.ReadLine();
        c.Send("250 fake\r\n");
    });
    // Prepare is not used here, so the client picks its own HELO name. It must be a dotted name of
    // at least two labels or the bracketed loopback address.
    client.SetHost(peer.HostAndPort());
    client.Login();
    EXPECT_EQ(peer.Finish(), QString());
    static const QRegularExpression form(QStringLiteral("^EHLO ([A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+|\\[127\\.0\\.0\\.1\\])$"));
    EXPECT_TRUE(form.match(QString::fromLatin1(ehlo)).hasMatch()) << ehlo.constData();
}

TEST_F(SmtpFakeTest, FallsBackToHeloWhenEhloIsUnknown) {
    FakePeer peer([](FakeConnection& c) {
        c.Send("220 old server\r\n");
        c.Expect("EHLO client.example");
        // When EHLO is answered with 500, the client retries with HELO and records the server as
        // not extended.
        c.Send("500 what?\r\n");
        c.Expect("HELO client.example");
        c.Send("250 hello\r\n");
    });
    Prepare(peer);
    client.Login();
    EXPECT_FALSE(client.Capabilities().extended);
    EXPECT_EQ(peer.Finish(), QString());
}

TEST_F(SmtpFakeTest, UsesAuthLoginWhenPlainIsNotOffered) {
    FakePeer peer([](FakeConnection& c) {
        ServeGreeting(c, "250-AUTH LOGIN CRAM-MD5\r\n");
        // PLAIN is absent, so the client chooses LOGIN over CRAM-MD5 and answers the two prompts
        // with the base64 user name and then the base64 password.
        c.Expect("AUTH LOGIN");
        c.Send("334 VXNlcm5hbWU6\r\n");
        c.Expect(QByteArray("me@example.test").toBase64());
        c.Send("334 UGFzc3dvcmQ6\r\n");
        c.Expect(QByteArray("pässword").toBase64());
        c.Send("235 ok\r\n");
    });
    Prepare(peer);
    client.SetUsername(QStringLiteral("me@example.test"));
    client.SetPassword(QStringLiteral("pässword"));
    client.Login();
    EXPECT_EQ(peer.Finish(), QString());
}

TEST_F(SmtpFakeTest, NoAuthCommandWithoutAUserName) {
    FakePeer peer([](FakeConnection& c) {
        // AUTH is offered but no user name is set, so the next command after EHLO must be QUIT.
        ServeGreeting(c, "250-AUTH PLAIN LOGIN\r\n");
        c.Expect("QUIT");
        c.Send("221 bye\r\n");
    });
    Prepare(peer);
    client.Login();
    client.Quit();
    EXPECT_EQ(peer.Finish(), QString());
}

TEST_F(SmtpFakeTest, DataIsDotStuffedAndEndsWithOneFinalLine) {
    QByteArray data;
    FakePeer peer([&](FakeConnection& c) {
        ServeGreeting(c, "250-SIZE 1000\r\n");
        // SIZE was announced, so MAIL FROM carries the source size counted before stuffing:
        // "Subject: s\r\n" (12) + "\r\n" (2) + ".\r\n" (3) + ".x\n" (3) + "last" (4) = 24.
        c.Expect("MAIL FROM:<me@example.test> SIZE=24");
        c.Send("250 ok\r\n");
        c.Expect("RCPT TO:<you@example.test>");
        c.Send("250 ok\r\n");
        c.Expect("DATA");
        c.Send("354 go\r\n");
        data = c.ReadUntil("\r\n.\r\n");
        c.Send("250 queued\r\n");
    });
    Prepare(peer);
    QList<int> percents;
    client.OnTransferProgress = [&](int percent, qint64 bytes, qint64 lines) {
        percents << percent;
        EXPECT_EQ(bytes, 24);
        EXPECT_EQ(lines, -1);
    };
    client.Login();
    Send("Subject: s\r\n\r\n.\r\n.x\nlast", {QStringLiteral("you@example.test")});
    EXPECT_EQ(peer.Finish(), QString());
    // Each leading dot is doubled, the bare LF becomes CR LF, and the unterminated last line gets
    // a CR LF before the final dot.
    EXPECT_EQ(data, "Subject: s\r\n\r\n..\r\n..x\r\nlast\r\n.\r\n");
    // A single progress report of 100 percent, carrying the 24 source bytes and -1 lines.
    EXPECT_EQ(percents, QList<int>{100});
}

TEST_F(SmtpFakeTest, ARefusedRecipientFailsWithTheServerTextUnlessTheHandlerGoesOn) {
    // Both cases share one client, and the Close at the end makes the next case start a new
    // connection.
    for (const bool proceed : {false, true}) {
        FakePeer peer([&](FakeConnection& c) {
            ServeGreeting(c, "");
            c.Expect("MAIL FROM:<me@example.test>");
            c.Send("250 ok\r\n");
            c.Expect("RCPT TO:<a@example.test>");
            c.Send("250 ok\r\n");
            c.Expect("RCPT TO:<b@example.test>");
            c.Send("550 5.1.1 <b@example.test>: no such user\r\n");
            if (proceed) {
                c.Expect("DATA");
                c.Send("354 go\r\n");
                c.ReadUntil("\r\n.\r\n");
                c.Send("250 queued\r\n");
            } else {
                c.Expect("RSET");
                c.Send("250 reset\r\n");
            }
        });
        Prepare(peer);
        QStringList rejected;
        // The handler sees each refused address with its reply and sets goOn. With false the
        // message is abandoned with RSET and the reply becomes the error; with true the client
        // carries on to DATA with the accepted recipients.
        client.OnAddressRejected = [&](const QString& address, const QString& reply, bool& goOn) {
            rejected << address + QLatin1Char('|') + reply;
            goOn = proceed;
        };
        client.Login();
        if (proceed) {
            Send("x\r\n", {QStringLiteral("a@example.test"), QStringLiteral("b@example.test")});
        } else {
            EXPECT_EQ(test::ErrorText<EmsServerError>([&] { Send("x\r\n", {QStringLiteral("a@example.test"), QStringLiteral("b@example.test")}); }), QStringLiteral("550 5.1.1 <b@example.test>: no such user"));
        }
        // The refusal is counted in both cases.
        EXPECT_EQ(client.RejectedCount(), 1);
        EXPECT_EQ(rejected, QStringList{QStringLiteral("b@example.test|550 5.1.1 <b@example.test>: no such user")});
        EXPECT_EQ(peer.Finish(), QString());
        client.Close();
    }
}

TEST_F(SmtpFakeTest, AMessageWithNoAcceptedRecipientFails) {
    FakePeer peer([](FakeConnection& c) {
        ServeGreeting(c, "");
        c.Expect("MAIL FROM:<me@example.test>");
        c.Send("250 ok\r\n");
        c.Expect("RCPT TO:<a@example.test>");
        c.Send("550 no\r\n");
        c.Expect("RSET");
        c.Send("250 reset\r\n");
    });
    Prepare(peer);
    // The handler carries on, but with no recipient accepted the client sends RSET and fails
    // instead of sending DATA.
    client.OnAddressRejected = [](const QString&, const QString&, bool& goOn) { goOn = true; };
    client.Login();
    EXPECT_THROW(Send("x\r\n", {QStringLiteral("a@example.test")}), EmsServerError);
    EXPECT_EQ(peer.Finish(), QString());
}

TEST_F(SmtpFakeTest, AddressesThatCouldAlterTheCommandAreRefused) {
    FakePeer peer([](FakeConnection& c) { ServeGreeting(c, ""); });
    Prepare(peer);
    client.Login();
    // A '>' could end the address and add a parameter, a CR LF could start a new command, and a
    // space splits the argument; each must raise EmsError.
    for (const QString& bad : {QStringLiteral("a@b> SIZE=1"), QStringLiteral("a@b\r\nRSET"), QStringLiteral("a b@c")}) {
        EXPECT_THROW(Send("x\r\n", {bad}), EmsError) << bad.toStdString();
    }
}

TEST_F(SmtpFakeTest, BytesSentAfterTheStartTlsReplyAreRefused) {
    FakePeer peer([](FakeConnection& c) {
        ServeGreeting(c, "250-STARTTLS\r\n");
        c.Expect("STARTTLS");
        // The go-ahead and an extra 250 line arrive together, and the bytes after the go-ahead
        // must make the client fail.
        c.Send("220 go ahead\r\n250 injected\r\n");
        c.WaitForClose(2000);
    });
    Prepare(peer);
    client.SetSecurity(Security::StartTls);
    client.SetUsername(QStringLiteral("me"));
    EXPECT_THROW(client.Login(), EmsTlsError);
    // A user name is set, yet no AUTH appears, so the login stopped right after STARTTLS.
    EXPECT_EQ(peer.Lines(), (QStringList{"EHLO client.example", "STARTTLS"}));
}

TEST_F(SmtpFakeTest, AMultiLineReplyWithoutEndIsBounded) {
    FakePeer peer([](FakeConnection& c) {
        c.Send("220 fake\r\n");
        c.Expect("EHLO ", true);
        QByteArray flood;
        // The script sends 1200 continuation lines, about 12 KB, and no final line, then returns
        // and closes the connection; Login must fail with EmsError.
        for (int i = 0; i < 1200; ++i) {
            flood += "250-LINE\r\n";
        }
        c.Send(flood);
    });
    Prepare(peer);
    EXPECT_THROW(client.Login(), EmsError);
}

TEST(SmtpConnectTest, AnEmptyHostFailsWithoutAConnection) {
    TmsASMTPClient client;
    EXPECT_EQ(test::ErrorText<EmsError>([&] { client.Login(); }), QStringLiteral("Host property must be assigned"));
}

TEST(ClientHostTest, HostTextSetsThePortOrResetsItToTheDefault) {
    struct Case {
        QString text;
        QString host;
        int popPort;
        int smtpPort;
    };
    const Case cases[] = {
        {"h:2525", "h", 2525, 2525},
        {"h", "h", 110, 25},
        {"mail.example:995", "mail.example", 995, 995},
        {"h:abc", "h", 110, 25},
        {"[::1]:465", "::1", 465, 465},
        {"10.0.0.1", "10.0.0.1", 110, 25},
    };
    for (const Case& c : cases) {
        TmsPOPClient pop;
        // Port 1 is set first, so the cases show that host text without a valid port resets to the
        // default instead of keeping it. "h" and "h:abc" give 110 for POP3 and 25 for SMTP, and
        // "[::1]:465" loses its brackets.
        pop.SetPort(1);
        pop.SetHost(c.text);
        EXPECT_EQ(pop.Host(), c.host) << c.text.toStdString();
        EXPECT_EQ(pop.Port(), c.popPort) << c.text.toStdString();
        TmsASMTPClient smtp;
        smtp.SetHost(c.text);
        EXPECT_EQ(smtp.Port(), c.smtpPort) << c.text.toStdString();
    }
}

TEST(ClientHostTest, WellKnownPortsChooseTheirSecurity) {
    struct Case {
        int port;
        Security pop;
        Security smtp;
    };
    // Only 995 selects TLS for POP3. For SMTP, 465 selects TLS and 587 STARTTLS, and every other
    // port listed leaves None.
    const Case cases[] = {
        {110, Security::None, Security::None},     {995, Security::Tls, Security::None},
        {25, Security::None, Security::None},      {465, Security::None, Security::Tls},
        {587, Security::None, Security::StartTls},
    };
    for (const Case& c : cases) {
        TmsPOPClient pop;
        pop.SetPort(c.port);
        EXPECT_EQ(pop.EffectiveSecurity(), c.pop) << c.port;
        TmsASMTPClient smtp;
        smtp.SetPort(c.port);
        EXPECT_EQ(smtp.EffectiveSecurity(), c.smtp) << c.port;
        // An explicit security setting overrides the choice made by the port.
        smtp.SetSecurity(Security::None);
        EXPECT_EQ(smtp.EffectiveSecurity(), Security::None);
    }
}

}  // namespace
}  // namespace kiv
