// Runs the built program against the local Dovecot and Postfix, as a user's cron job would:
// "/c /q" checks every marked account and exits, "/s /q" sends the Out mailbox and exits.
#include "net/server_env.h"
#include "net/pop_client.h"
#include "net/smtp_client.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace kiv;
using kiv::test::ServerEnv;

namespace {

// Each process, program or tool, gets up to 60 seconds.
constexpr int kRunTimeoutMs = 60000;

// Fixture that gives each test a data home under a temporary base and runs the built program and
// the command-line tool as separate processes against the servers ServerEnv describes.
class MailRunsProcess : public ::testing::Test {
protected:
    const ServerEnv& env = ServerEnv::Get();
    QTemporaryDir base;
    QString home = base.path() + "/D";

    void SetUp() override
    {
        test::CoreApplication();
        ASSERT_TRUE(QDir().mkpath(home));
        // No question box may wait for a person in these runs.
        ASSERT_TRUE(QDir().mkpath(base.path() + "/config/KivMail"));
        // The config file sits under the folder XDG_CONFIG_HOME names in Environment.
        ASSERT_TRUE(test::WriteFile(base.path() + "/config/KivMail/KivMail.conf", "[Mail]\nPrompt=false\n"));
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run without a display; config and data homes
        // point into the temporary base.
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("XDG_CONFIG_HOME", base.path() + "/config");
        e.insert("XDG_DATA_HOME", base.path() + "/data");
        return e;
    }

    // Runs a program to its end; its exit code, or -1 when it did not end normally.
    int Run(const QString& program, const QStringList& arguments, const QByteArray& input = {},
            QByteArray* output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(program, arguments);
        // Input is written and the write channel closed so a program reading stdin, as
        // "--password-stdin" does, sees its end.
        process.write(input);
        process.closeWriteChannel();
        // A timeout or an abnormal end kills the process and gives -1, which no expected exit code
        // matches.
        if (!process.waitForFinished(kRunTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // Output is read only after a normal end.
        if (output)
            *output = process.readAllStandardOutput();
        return process.exitCode();
    }

    int Tool(const QStringList& arguments, const QByteArray& input = {}, QByteArray* output = nullptr)
    {
        return Run(KIVMAIL_TOOL, arguments, input, output);
    }

    QString HostPort(int port) const { return QStringLiteral("%1:%2").arg(env.host).arg(port); }

    // Creates one account through the tool's "account set" with the keys below; the password goes
    // in through stdin with a trailing newline rather than on the command line.
    void SetUpAccount(const QString& name, int user, int popPort, const QString& popSecurity, const QString& mailbox)
    {
        const QStringList keys{"Name=User " + QString::number(user),
                               "Email=" + env.User(user),
                               "POPServer=" + HostPort(popPort),
                               "POPSecurity=" + popSecurity,
                               "POPUser=" + env.User(user),
                               "SMTP=" + HostPort(env.submissionPort),
                               "SMTPSecurity=starttls",
                               "SMTPAuth=1",
                               "CAFile=" + env.caFile,
                               "Mailbox=" + mailbox};
        ASSERT_EQ(Tool(QStringList{"--home", home, "account", "set", name} + keys + QStringList{"--password-stdin"},
                       env.password.toUtf8() + "\n"),
                  0);
    }

    // Puts a message on the server over SMTP directly, not through the program, so the check has
    // mail to fetch.
    void Deliver(const QByteArray& message, const QString& to) const
    {
        TmsASMTPClient smtp;
        smtp.SetHost(HostPort(env.smtpPort));
        smtp.SetTls({env.caFile, QString()});
        smtp.SetTimeOut(10);
        smtp.Login();
        QBuffer source;
        source.setData(message);
        source.open(QIODevice::ReadOnly);
        smtp.Send(source, "sender@" + env.domain, {to});
        smtp.Quit();
    }

    // Fills a POP client for the user over the TLS port and returns it so calls can be chained.
    TmsPOPClient& Pop(TmsPOPClient& pop, int user) const
    {
        pop.SetHost(HostPort(env.pop3sPort));
        pop.SetSecurity(Security::Tls);
        pop.SetTls({env.caFile, QString()});
        pop.SetUserName(env.User(user));
        pop.SetPassword(env.password);
        pop.SetTimeOut(10);
        return pop;
    }

    // Polls the user's POP mailbox up to 150 times, 100 ms apart, until at least count messages
    // are there; -1 when they never arrive. With count 0 the first poll already returns, giving
    // the current number at once.
    int WaitForCount(int user, int count) const
    {
        for (int attempt = 0; attempt < 150; ++attempt) {
            TmsPOPClient pop;
            Pop(pop, user).Login();
            const int found = pop.MessageCount();
            pop.Quit();
            if (found >= count)
                return found;
            QThread::msleep(100);
        }
        return -1;
    }

    QByteArray ReadFile(const QString& relative) const
    {
        QFile file(home + "/" + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QByteArray PlainMessage(const QString& to, const QByteArray& subject)
{
    // Each message gets a new Message-ID from a UUID.
    return "From: Sender <sender@example.test>\r\nTo: " + to.toUtf8() + "\r\nSubject: " + subject +
           "\r\nDate: Sun, 13 Dec 2026 12:00:00 +0000\r\nMessage-ID: <" +
           QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@example.test>\r\n\r\nHello.\r\n";
}

}  // namespace

TEST_F(MailRunsProcess, CheckAndQuitFetchesEveryMarkedAccountAndEmptiesTheServers)
{
    const int tlsUser = 35, stlsUser = 36;
    SetUpAccount("Over TLS", tlsUser, env.pop3sPort, "tls", "Tls");
    // With no mailbox named, this account's mail lands in in.mbx, as read below.
    SetUpAccount("Over STLS", stlsUser, env.pop3Port, "stls", "");
    Deliver(PlainMessage(env.User(tlsUser), "=?utf-8?q?Gr=C3=BC=C3=9Fe?= one"), env.User(tlsUser));
    Deliver(PlainMessage(env.User(tlsUser), "plain two"), env.User(tlsUser));
    Deliver(PlainMessage(env.User(stlsUser), "plain three"), env.User(stlsUser));
    // Mail must be on the servers before the program runs.
    ASSERT_EQ(WaitForCount(tlsUser, 2), 2);
    ASSERT_EQ(WaitForCount(stlsUser, 1), 1);

    EXPECT_EQ(Run(KIVMAIL_BINARY, {"--home", home, "/c", "/q"}), 0);

    const QByteArray tlsBox = ReadFile("Mail/Tls.mbx");
    // Both TLS messages land in Tls.mbx, each stamped with its account and Status U.
    EXPECT_EQ(tlsBox.count("X-Account: Over TLS\r\n"), 2);
    EXPECT_EQ(tlsBox.count("Status: U\r\n"), 2);
    EXPECT_EQ(ReadFile("Mail/in.mbx").count("X-Account: Over STLS\r\n"), 1);
    QByteArray listing;
    ASSERT_EQ(Tool({"mbox", "list", home + "/Mail/Tls.mbx"}, {}, &listing), 0);
    // The tool's listing shows the encoded subject decoded.
    EXPECT_TRUE(QString::fromUtf8(listing).contains(QString::fromUtf8("Grüße one")));
    // The check leaves both servers empty.
    EXPECT_EQ(WaitForCount(tlsUser, 0), 0);
    TmsPOPClient pop;
    Pop(pop, stlsUser).Login();
    EXPECT_EQ(pop.MessageCount(), 0);
    pop.Quit();
}

TEST_F(MailRunsProcess, SendAndQuitDeliversTheOutMailboxAndFilesItInSent)
{
    const int sender = 37, receiver = 38, blind = 39;
    SetUpAccount("Sender", sender, env.pop3sPort, "tls", "");
    const QString nobody = "nobody-here@" + env.domain;
    // Three queued messages; the second goes to an address the server refuses.
    const QByteArray queued[] = {
        "From: User <" + env.User(sender).toUtf8() + ">\r\nTo: " + env.User(receiver).toUtf8() +
            "\r\nSubject: first\r\nX-Account: Sender\r\nX-Bcc: " + env.User(blind).toUtf8() +
            "\r\nStatus: RQ\r\n\r\nFirst body.\r\n",
        "From: User <" + env.User(sender).toUtf8() + ">\r\nTo: " + nobody.toUtf8() +
            "\r\nSubject: refused\r\nX-Account: Sender\r\nStatus: RQ\r\n\r\nNobody reads this.\r\n",
        "From: User <" + env.User(sender).toUtf8() + ">\r\nTo: " + env.User(receiver).toUtf8() +
            "\r\nSubject: third\r\nX-Account: Sender\r\nStatus: RQ\r\n\r\nThird body.\r\n",
    };
    ASSERT_TRUE(QDir().mkpath(home + "/Mail"));
    for (const QByteArray& message : queued)
        ASSERT_EQ(Tool({"mbox", "append", home + "/Mail/out.mbx"}, message), 0);

    EXPECT_EQ(Run(KIVMAIL_BINARY, {"--home", home, "/s", "/q"}), 0);

    // The receiver gets the first and third messages, the blind-copy address only the first.
    ASSERT_EQ(WaitForCount(receiver, 2), 2);
    ASSERT_EQ(WaitForCount(blind, 1), 1);
    TmsPOPClient pop;
    Pop(pop, receiver).Login();
    for (int i = 0; i < pop.MessageCount(); ++i) {
        pop.SetCurrentMessage(i);
        QBuffer delivered;
        delivered.open(QIODevice::WriteOnly);
        pop.RetrieveMessage(delivered);
        const QByteArray text = delivered.data();
        // The header is cut after the first CRLF of the blank line, so its last line still ends in
        // CRLF for the name checks.
        const QByteArray header = text.left(text.indexOf("\r\n\r\n") + 2);
        EXPECT_TRUE(header.contains("\r\nDate: ")) << header.constData();
        EXPECT_TRUE(header.contains("\r\nMessage-ID: <")) << header.constData();
        // Internal headers and Bcc must be stripped from what is sent.
        for (const char* name : {"\r\nStatus:", "\r\nX-Account:", "\r\nX-Bcc:", "\r\nX-SMTP:", "\r\nBcc:"})
            EXPECT_FALSE(header.contains(name)) << name;
        pop.DeleteMessage();
    }
    pop.Quit();
    const QByteArray sent = ReadFile("Mail/sent.mbx");
    // Sent keeps the two delivered messages, each with its account and an X-SMTP header.
    EXPECT_EQ(sent.count("\r\nX-Account: Sender\r\n"), 2);
    EXPECT_EQ(sent.count("\r\nX-SMTP: "), 2);
    QByteArray listing;
    ASSERT_EQ(Tool({"mbox", "list", home + "/Mail/out.mbx"}, {}, &listing), 0);
    // Out keeps only the refused message: one listed line.
    EXPECT_EQ(listing.count('\n'), 1) << listing.constData();
    EXPECT_TRUE(listing.contains("refused"));
}
