#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "fake_task_rows.h"
#include "net/pop_client.h"
#include "net/server_env.h"
#include "server_mail.h"
#include "store/mail_store.h"
#include "store/private_headers.h"
#include "test_support.h"
#include "transfer/check_runner.h"
#include "transfer/los_file.h"

namespace kiv {
namespace {

using test::ServerEnv;

// The folder below which Dovecot keeps the users' maildirs.
QString MailRoot() {
    QFile file(QStringLiteral(KIVMAIL_NET_SERVERS_DIR "/servers.env"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("STATE=")) {
            return QString::fromUtf8(line.mid(6)).trimmed() + QStringLiteral("/mail/") + ServerEnv::Get().domain;
        }
    }
    return {};
}

// Puts a message straight into a user's maildir, as the delivery agent would.
void Deliver(int user, const QByteArray& message) {
    const QString base = MailRoot() + QStringLiteral("/u%1").arg(user);
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    for (const char* sub : {"", "/new", "/cur", "/tmp"}) {
        const QString path = base + QLatin1String(sub);
        QDir().mkpath(path);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    // Written into tmp/ and renamed into new/, so that Dovecot never sees half a message.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".test");
    const QString written = base + QStringLiteral("/tmp/") + name;
    ASSERT_TRUE(test::WriteFile(written, message));
    ASSERT_EQ(::chown(QFile::encodeName(written).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_TRUE(QFile::rename(written, base + QStringLiteral("/new/") + name));
}

QByteArray PlainMessage(const QByteArray& subject) {
    return "From: Ann <ann@example.test>\r\nTo: bob@example.test\r\nSubject: " + subject +
           "\r\nMessage-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) +
           "@example.test>\r\nDate: Sun, 13 Dec 2026 12:00:00 +0000\r\n\r\nHello.\r\n";
}

const QByteArray kAttachmentBytes = QByteArray("%PDF-1.4 report\x00\x01\x02 end", 24);

QByteArray MessageWithAttachment() {
    return "From: Ann <ann@example.test>\r\nTo: bob@example.test\r\nSubject: the report\r\n"
           "Date: Sun, 13 Dec 2026 12:00:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nSee the file.\r\n"
           "--b1\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"report.pdf\"\r\n\r\n" +
           kAttachmentBytes.toBase64() + "\r\n--b1--\r\n";
}

class CheckServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CoreApplication();
        QDir().mkpath(dir.filePath(QStringLiteral("mail")));
        QDir().mkpath(dir.filePath(QStringLiteral("attach")));
        settings.losPath = dir.filePath(QStringLiteral("lmos.dat"));
        settings.attachments.folder = dir.filePath(QStringLiteral("attach"));
        settings.run.timeOutSeconds = 20;
        StoreSettings storeSettings;
        storeSettings.mailFolder = dir.filePath(QStringLiteral("mail"));
        store = std::make_unique<MailStore>(storeSettings);
    }

    // An account of user uN, over TLS on connect or STLS, trusting the test CA or the pinned
    // certificate; its mail goes to `mailbox`.
    Account AccountFor(const QString& mailbox, int user, Security security) const {
        Account account;
        account.name = mailbox;
        account.mailbox = mailbox;
        account.popUser = env.User(user);
        account.popPass = env.password;
        account.popSecurity = security;
        const int port = security == Security::Tls ? env.pop3sPort : env.pop3Port;
        account.popServer = QStringLiteral("%1:%2").arg(env.host).arg(port);
        if (security == Security::Tls) {
            account.caFile = env.caFile;
        } else {
            account.certPin = env.certSha256;
        }
        return account;
    }

    // Checks every account the way the task list starts them, and waits until all ended.
    void Check(const QList<Account>& accounts) {
        CheckRunner runner(*store, rows, [accounts](const QString& name) -> std::optional<Account> {
            for (const Account& a : accounts) {
                if (a.name == name) {
                    return a;
                }
            }
            return std::nullopt;
        }, settings);
        const int before = rows.finished;
        for (const Account& account : accounts) {
            runner.Start(account.name, rows.AddTask(QStringLiteral("Checking mail for ") + account.name), 0);
        }
        const QDeadlineTimer deadline(60000);
        while (rows.finished < before + accounts.size() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        ASSERT_EQ(rows.finished, before + accounts.size()) << rows.log.join('\n').toStdString();
    }

    int OnServer(int user) const {
        TmsPOPClient pop;
        test::ConnectPop(pop, env, user);
        pop.Login();
        const int count = pop.MessageCount();
        pop.Quit();
        return count;
    }

    QByteArray Stored(const QString& mailbox) const {
        QFile file(dir.filePath(QStringLiteral("mail/") + mailbox + QStringLiteral(".mbx")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList Subjects(const QString& mailbox) {
        QStringList subjects;
        if (store->Open(mailbox, false)) {
            for (const IndexItem& item : store->entries()) {
                subjects.append(item.subject());
            }
        }
        store->Close();
        subjects.sort();  // the server's order of the messages is its own
        return subjects;
    }

    const ServerEnv& env = ServerEnv::Get();
    QTemporaryDir dir;
    std::unique_ptr<MailStore> store;
    test::FakeTaskRows rows;
    CheckRunnerSettings settings;
};

// Two accounts, one over TLS and one over STLS: every message lands in its account's mailbox
// in the stored form, attachments as files, and the servers are emptied.
TEST_F(CheckServerTest, TwoAccountsOverTlsAndStlsFetchEverything) {
    const struct {
        const char* mailbox;
        int user;
        Security security;
    } accounts[] = {{"Alpha", 11, Security::Tls}, {"Beta", 12, Security::StartTls}};
    QList<Account> list;
    for (const auto& a : accounts) {
        Deliver(a.user, PlainMessage("=?UTF-8?B?" + QByteArray("Grüße aus Köln").toBase64() + "?="));
        Deliver(a.user, MessageWithAttachment());
        list.append(AccountFor(QString::fromLatin1(a.mailbox), a.user, a.security));
    }
    Check(list);
    EXPECT_FALSE(rows.errors) << rows.log.join('\n').toStdString();
    for (const auto& a : accounts) {
        const QString mailbox = QString::fromLatin1(a.mailbox);
        SCOPED_TRACE(a.mailbox);
        const QByteArray stored = Stored(mailbox);
        EXPECT_EQ(stored.count("\r\nStatus: U\r\n"), 2);
        EXPECT_EQ(stored.count("\r\nX-Account: " + mailbox.toUtf8() + "\r\n"), 2);
        const qsizetype line = stored.indexOf(QByteArray(kAttachmentLinePrefix.data(), kAttachmentLinePrefix.size()));
        ASSERT_GE(line, 0);
        const qsizetype start = line + static_cast<qsizetype>(kAttachmentLinePrefix.size());
        const QString path = QString::fromUtf8(stored.mid(start, stored.indexOf('"', start) - start));
        EXPECT_TRUE(path.startsWith(dir.filePath(QStringLiteral("attach")))) << path.toStdString();
        QFile attachment(path);
        ASSERT_TRUE(attachment.open(QIODevice::ReadOnly));
        EXPECT_EQ(attachment.readAll(), kAttachmentBytes);
        const QStringList subjects = Subjects(mailbox);
        EXPECT_TRUE(subjects.contains(QStringLiteral("Grüße aus Köln"))) << subjects.join('|').toStdString();
        EXPECT_EQ(OnServer(a.user), 0);
    }
}

// With LeaveMail the messages stay on the server, are not fetched again, and new ones are.
TEST_F(CheckServerTest, LeaveMailFetchesOnlyNewMessages) {
    const int user = 13;
    Account account = AccountFor(QStringLiteral("Kept"), user, Security::Tls);
    account.leaveMail = true;
    Deliver(user, PlainMessage("first"));
    Deliver(user, PlainMessage("second"));
    Check({account});
    EXPECT_EQ(Subjects(QStringLiteral("Kept")), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(OnServer(user), 2);

    Check({account});
    EXPECT_EQ(Subjects(QStringLiteral("Kept")).size(), 2);

    Deliver(user, PlainMessage("third"));
    Check({account});
    EXPECT_EQ(Subjects(QStringLiteral("Kept")),
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(OnServer(user), 3);
    const QStringList section = ReadLosSection(settings.losPath, LosKey(account.popUser, account.popServer));
    int records = 0;
    for (const QString& line : section) {
        records += ParseLosRecord(line).has_value() ? 1 : 0;
    }
    EXPECT_EQ(records, 3);
    EXPECT_FALSE(rows.errors) << rows.log.join('\n').toStdString();
}

// A wrong password fails its own account only.
TEST_F(CheckServerTest, AWrongPasswordDoesNotStopTheOthers) {
    Account wrong = AccountFor(QStringLiteral("Wrong"), 14, Security::StartTls);
    wrong.popPass = QStringLiteral("not the password");
    const Account right = AccountFor(QStringLiteral("Right"), 15, Security::Tls);
    Deliver(15, PlainMessage("arrives"));
    Check({wrong, right});
    EXPECT_EQ(Subjects(QStringLiteral("Right")), QStringList{QStringLiteral("arrives")});
    EXPECT_TRUE(rows.errors);
    const QString log = rows.log.join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Checking mail for Wrong (")));
    EXPECT_TRUE(log.contains(QStringLiteral("<li><b>-ERR"))) << log.toStdString();
    EXPECT_EQ(OnServer(15), 0);
}

}  // namespace
}  // namespace kiv
