#include "store/mailbox_lock.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace kiv;

// A mailbox that is moved or deleted takes its lock file away while holding it. Whoever was
// waiting on that file must end up holding the lock that the path names now, or two
// programs would each believe they hold the mailbox.
TEST(MailboxLockTest, WaiterOnARemovedLockFileTakesTheFileNowThere)
{
    QTemporaryDir dir;
    const MailboxLocation box = *MailboxLocation::Resolve(dir.path(), "Box");
    const QByteArray path = QFile::encodeName(box.lock());
    const int other = ::open(path.constData(), O_RDWR | O_CREAT, 0600);  // another program
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    std::atomic<bool> taken{false};
    std::promise<void> done;
    std::thread waiter([&] {
        MailboxLock lock(box);
        taken = lock.held();
        done.get_future().wait();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::unlink(path.constData()), 0);
    ::close(other);
    for (int i = 0; i < 400 && !taken; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(taken);

    const int newcomer = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(newcomer, 0);
    EXPECT_NE(::flock(newcomer, LOCK_EX | LOCK_NB), 0) << "the lock at the path is free while the waiter holds one";
    ::close(newcomer);
    done.set_value();
    waiter.join();
}
