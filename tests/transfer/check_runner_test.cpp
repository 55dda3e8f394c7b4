#include <QCoreApplication>
#include <atomic>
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

    // Runs the event loop until every row has finished, then lets the finished workers'
    // bridges go, which the same signal queued for deletion.
    bool WaitForRows(int count) {
        const QDeadlineTimer deadline(10000);
        while (rows.finished < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    const QString failure = peer.Finish();  // the peer has read every command
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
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

// A runner destroyed while its worker is inside a download returns at once; the worker is
// stopped, talks to nothing that is gone, and ends on its own.
TEST_F(CheckRunnerTest, ARunnerThatGoesFirstDoesNotWaitForItsWorker) {
    std::atomic<bool> inside{false};
    std::atomic<bool> closed{false};
    test::FakePopMailbox box;
    box.messages = {test::SmallMessage("slow", "<s@x>", test::DateHoursAgo(1))};
    box.retr = [&inside, &closed](FakeConnection& c, int) {
        c.Send("+OK\r\nSubject: slow\r\n");
        inside = true;
        closed = c.WaitForClose(30000);
        return false;
    };
    FakePeer peer([&box](FakeConnection& c) { test::ServePop(c, box); });
    auto runner = std::make_unique<CheckRunner>(store, rows, Accounts(peer.HostAndPort()), settings);
    runner->Start(QStringLiteral("Work"), rows.AddTask(QStringLiteral("Checking mail for Work")), 0);
    const QDeadlineTimer deadline(10000);
    while (!inside && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_FALSE(deadline.hasExpired());
    runner.reset();  // would never return if it waited: the peer holds the download open
    peer.Finish();
    EXPECT_TRUE(closed) << "the worker's connection was not stopped";
    QFile mailbox(dir.filePath(QStringLiteral("mail/Alpha.mbx")));
    EXPECT_FALSE(mailbox.exists());
    EXPECT_EQ(rows.finished, 0);
    EXPECT_TRUE(rows.log.isEmpty());
    // The worker's last calls and the deletion of its thread go through this thread's loop.
    const QDeadlineTimer settle(500);
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace kiv
