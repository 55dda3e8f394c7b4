/*
 * Test helpers that reach the mail server directly. Deliver drops a message into a user's maildir
 * the way a delivery agent would. SubmissionAccount and ConnectPop set up the account and client
 * for the submission and POP3S ports. FetchMail polls a POP3 mailbox, taking and deleting messages
 * until enough have arrived.
 */
#include "server_mail.h"

#include "net/pop_client.h"

#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace kiv::test {
namespace {

// Reads the message at index into memory and marks it deleted, so after Quit it is no longer on
// the server.
QByteArray Take(TmsPOPClient& pop, int index)
{
    QBuffer message;
    message.open(QIODevice::WriteOnly);
    pop.SetCurrentMessage(index);
    pop.RetrieveMessage(message);
    pop.DeleteMessage();
    return message.data();
}

}  // namespace

void Deliver(const ServerEnv& env, int user, const QByteArray& message)
{
    const QString base = env.mailRoot + QStringLiteral("/u%1").arg(user);
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Every level of the maildir is created and given to the nobody user and group; the test fails
    // if a chown is refused.
    for (const char* sub : {"", "/new", "/cur", "/tmp"}) {
        const QString path = base + QLatin1String(sub);
        QDir().mkpath(path);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    // Written into tmp/ and renamed into new/, so that Dovecot never sees half a message.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".test");
    const QString written = base + QStringLiteral("/tmp/") + name;
    ASSERT_TRUE(WriteFile(written, message));
    ASSERT_EQ(::chown(QFile::encodeName(written).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_TRUE(QFile::rename(written, base + QStringLiteral("/new/") + name));
}

Account SubmissionAccount(const ServerEnv& env, int user)
{
    Account account;
    account.name = QStringLiteral("Main");
    account.email = env.User(user);
    account.smtp = QStringLiteral("%1:%2").arg(env.host).arg(env.submissionPort);
    account.smtpSecurity = Security::StartTls;
    account.caFile = env.caFile;
    account.smtpAuth = true;
    account.popUser = env.User(user);
    account.popPass = env.password;
    return account;
}

void ConnectPop(TmsPOPClient& pop, const ServerEnv& env, int user)
{
    pop.SetHost(QStringLiteral("%1:%2").arg(env.host).arg(env.pop3sPort));
    pop.SetSecurity(Security::Tls);
    pop.SetTls({env.caFile, QString()});
    pop.SetUserName(env.User(user));
    pop.SetPassword(env.password);
    pop.SetTimeOut(10);
}

QList<QByteArray> FetchMail(const ServerEnv& env, int user, int count)
{
    TmsPOPClient pop;
    ConnectPop(pop, env, user);
    QList<QByteArray> messages;
    // At most 100 passes with 100 ms pauses between them; each pass logs in, takes every listed
    // message and quits, so the result may hold fewer than count messages, or more.
    for (int attempt = 0; attempt < 100 && messages.size() < count; ++attempt) {
        pop.Login();
        for (int i = 0; i < pop.MessageCount(); ++i)
            messages << Take(pop, i);
        pop.Quit();
        if (messages.size() < count)
            QThread::msleep(100);
    }
    return messages;
}

}  // namespace kiv::test
