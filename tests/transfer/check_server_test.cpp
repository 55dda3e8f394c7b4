/*
 * Runs check runs against the test Dovecot server and reads back what landed in the temporary mail
 * store. Each test delivers messages to numbered users, builds accounts with `AccountFor`, and
 * calls `Check`, which blocks until every account's row has finished. It then compares the stored
 * mailbox bytes, the subjects the store indexes, the message count still on the server and, for
 * kept mail, the LOS file. Each test uses its own user numbers, so messages one test leaves behind
 * never reach another test's accounts.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include "check_server_fixture.h"
#include "server_mail.h"
#include "store/private_headers.h"
#include "test_support.h"
#include "transfer/los_file.h"

namespace kiv {
namespace {

using test::ServerEnv;

// The explicit size keeps the bytes after the embedded zero, which a plain C-string constructor
// would cut off.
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

using CheckServerTest = test::CheckServerFixture;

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
        // The subject is an RFC 2047 encoded word. The later `Subjects` check expects the decoded
        // text, so the store must decode the header, not just copy it.
        test::Deliver(env, a.user, test::PlainMessage("=?UTF-8?B?" + QByteArray("Grüße aus Köln").toBase64() + "?="));
        test::Deliver(env, a.user, MessageWithAttachment());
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
        // The stored message points to its attachment file with a fixed prefix followed by a
        // quoted path. The path is read from just after the prefix up to the next `"`.
        const qsizetype line = stored.indexOf(QByteArray(kAttachmentLinePrefix.data(), kAttachmentLinePrefix.size()));
        ASSERT_GE(line, 0);
        const qsizetype start = line + static_cast<qsizetype>(kAttachmentLinePrefix.size());
        const QString path = QString::fromUtf8(stored.mid(start, stored.indexOf('"', start) - start));
        // Attachments must be written under the configured attachment folder, not next to the
        // mailbox.
        EXPECT_TRUE(path.startsWith(dir.filePath(QStringLiteral("attach")))) << path.toStdString();
        QFile attachment(path);
        ASSERT_TRUE(attachment.open(QIODevice::ReadOnly));
        EXPECT_EQ(attachment.readAll(), kAttachmentBytes);
        const QStringList subjects = Subjects(mailbox);
        EXPECT_TRUE(subjects.contains(QStringLiteral("Grüße aus Köln"))) << subjects.join('|').toStdString();
        // Zero messages left shows that every fetched message was deleted from the server.
        EXPECT_EQ(OnServer(a.user), 0);
    }
}

// With LeaveMail the messages stay on the server, are not fetched again, and new ones are.
TEST_F(CheckServerTest, LeaveMailFetchesOnlyNewMessages) {
    const int user = 13;
    Account account = AccountFor(QStringLiteral("Kept"), user, Security::Tls);
    account.leaveMail = true;
    test::Deliver(env, user, test::PlainMessage("first"));
    test::Deliver(env, user, test::PlainMessage("second"));
    Check({account});
    EXPECT_EQ(Subjects(QStringLiteral("Kept")), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // The leaveMail flag keeps both messages on the server after they are downloaded.
    EXPECT_EQ(OnServer(user), 2);

    // The second check finds nothing new, so the mailbox must still hold exactly two entries
    // rather than four.
    Check({account});
    EXPECT_EQ(Subjects(QStringLiteral("Kept")).size(), 2);

    test::Deliver(env, user, test::PlainMessage("third"));
    Check({account});
    EXPECT_EQ(Subjects(QStringLiteral("Kept")),
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(OnServer(user), 3);
    // The LOS section is keyed by user and server. It should hold one parsable record per message
    // kept on the server, so three after the third check. Lines that do not parse are not counted.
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
    test::Deliver(env, 15, test::PlainMessage("arrives"));
    Check({wrong, right});
    EXPECT_EQ(Subjects(QStringLiteral("Right")), QStringList{QStringLiteral("arrives")});
    EXPECT_TRUE(rows.errors);
    const QString log = rows.log.join('\n');
    // The failed account still gets its own header line in the log.
    EXPECT_TRUE(log.contains(QStringLiteral("Checking mail for Wrong (")));
    // The server's error reply is written into the log as a bold list item.
    EXPECT_TRUE(log.contains(QStringLiteral("<li><b>-ERR"))) << log.toStdString();
    // The other account is still fetched and emptied despite the failure before it.
    EXPECT_EQ(OnServer(15), 0);
}

}  // namespace
}  // namespace kiv
