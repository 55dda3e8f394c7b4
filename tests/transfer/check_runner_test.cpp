#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fake_pop.h"
#include "fake_task_rows.h"
#include "store/mail_store.h"
#include "test_support.h"
#include "transfer/check_runner.h"

namespace kiv {
namespace {

using test::FakeConnection;
using test::FakePeer;

StoreSettings MailSettings(const QTemporaryDir& dir) {
    StoreSettings settings;
    settings.mailFolder = dir.filePath(QStringLiteral("mail"));
    return settings;
}

class CheckRunnerTest : public ::testing::Test {
protected:
    CheckRunnerTest() : store(MailSettings(dir)) {
        test::CoreApplication();
        QDir().mkpath(dir.filePath(QStringLiteral("mail")));
        QDir().mkpath(dir.filePath(QStringLiteral("attach")));
        settings.losPath = dir.filePath(QStringLiteral("lmos.dat"));
        settings.attachments.folder = dir.filePath(QStringLiteral("attach"));
        settings.run.timeOutSeconds = 5;
    }

    CheckUiContext::AccountSource Accounts(const QString& server) const {
        return [server](const QString& name) -> std::optional<Account> {
            Account account;
            account.name = name;
            account.popServer = server;
            account.popUser = QStringLiteral("me");
            account.popPass = QStringLiteral("pw");
            account.popSecurity = Security::None;
            account.mailbox = QStringLiteral("Alpha");
            return account;
        };
    }

    // Runs the event loop until every row has finished.
    bool WaitForRows(int count) {
        const QDeadlineTimer deadline(10000);
        while (rows.finished < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return rows.finished == count;
    }

    QTemporaryDir dir;
    MailStore store;
    test::FakeTaskRows rows;
    CheckRunnerSettings settings;
};

// The program's path: a worker thread per account, every other step on this thread.
TEST_F(CheckRunnerTest, AWorkerStoresIntoTheAccountsMailboxAndEnds) {
    test::FakePopMailbox box;
    box.messages = {test::SmallMessage("hello", "<h@x>", test::DateHoursAgo(1))};
    FakePeer peer([&box](FakeConnection& c) { test::ServePop(c, box); });
    CheckRunner runner(store, rows, Accounts(peer.HostAndPort()), settings);
    const int row = rows.AddTask(QStringLiteral("Checking mail for Work"));
    runner.Start(QStringLiteral("Work"), row, 0);
    ASSERT_TRUE(WaitForRows(1));
    EXPECT_TRUE(peer.Lines().contains(QStringLiteral("DELE 1")));
    QFile mailbox(dir.filePath(QStringLiteral("mail/Alpha.mbx")));
    ASSERT_TRUE(mailbox.open(QIODevice::ReadOnly));
    const QByteArray stored = mailbox.readAll();
    EXPECT_TRUE(stored.contains("\r\nStatus: U\r\n"));
    EXPECT_TRUE(stored.contains("\r\nX-Account: Work\r\n"));
    EXPECT_TRUE(stored.contains("body of hello"));
    EXPECT_EQ(rows.newMail, 1);
    EXPECT_FALSE(rows.errors);
    EXPECT_TRUE(rows.log.join(QString()).contains(QStringLiteral("1 message downloaded, no messages left on server;")));
    EXPECT_EQ(runner.Running(), 0);
}

// The row's Stop during the start delay ends the worker at once, before any connection.
TEST_F(CheckRunnerTest, AStopDuringTheDelayMakesNoConnection) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    CheckRunner runner(store, rows, Accounts(QStringLiteral("127.0.0.1:%1").arg(server.serverPort())), settings);
    const int row = rows.AddTask(QStringLiteral("Checking mail for Work"));
    runner.Start(QStringLiteral("Work"), row, 5);
    EXPECT_EQ(rows.statuses.last(), QStringLiteral("Waiting to start..."));
    rows.Stop(row);
    QDeadlineTimer quick(2000);
    ASSERT_TRUE(WaitForRows(1));
    EXPECT_FALSE(quick.hasExpired()) << "the delay was waited out";
    EXPECT_FALSE(server.waitForNewConnection(100));
    EXPECT_TRUE(rows.log.join(QString()).contains(QStringLiteral("<li>Operation cancelled.<br>")));
}

}  // namespace
}  // namespace kiv
