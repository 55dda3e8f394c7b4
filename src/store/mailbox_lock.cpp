#include "store/mailbox_lock.h"

#include "common/file_writes.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <algorithm>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kiv {
namespace {

constexpr std::chrono::milliseconds kRetryStep{10};

struct Holding {
    int fd = -1;
    int depth = 0;
    pid_t owner = 0;  // a child made by fork() does not hold its parent's locks
};

std::mutex registryMutex;
QHash<QString, Holding>& Registry()
{
    static QHash<QString, Holding> registry;
    return registry;
}

int OpenLockFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 || (errno != EROFS && errno != EACCES))
        return fd;
    const int cannotCreate = errno;
    const int existing = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (existing < 0)
        errno = cannotCreate;
    return existing;
}

bool LockWithin(int fd, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kRetryStep);
    }
}

// Whether the locked file is still the one the path names: a mailbox that is moved or deleted
// takes its lock file away while holding it, so whoever was waiting on that file holds a
// lock no one else looks at any more and must take the one now at the path.
bool StillNamed(int fd, const QByteArray& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Opens the lock file and locks it within `wait`; -1 with errno set when that fails.
int OpenAndLock(const QByteArray& path, std::chrono::milliseconds wait, bool* timedOut)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = OpenLockFile(path);
        if (fd < 0)
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!LockWithin(fd, std::max(left, std::chrono::milliseconds(0)))) {
            *timedOut = true;
            ::close(fd);
            return -1;
        }
        if (StillNamed(fd, path))
            return fd;
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) {
            *timedOut = true;
            return -1;
        }
    }
}

}  // namespace

MailboxLock::MailboxLock(const MailboxLocation& box, std::chrono::milliseconds wait) : path_(box.lock())
{
    const std::lock_guard guard(registryMutex);
    Holding& holding = Registry()[path_];
    if (holding.depth > 0 && holding.owner == ::getpid()) {
        ++holding.depth;
        held_ = true;
        return;
    }
    bool timedOut = false;
    const int fd = OpenAndLock(QFile::encodeName(path_), wait, &timedOut);
    if (fd < 0 && !timedOut) {
        unavailable_ = errno == EROFS || errno == EACCES;
        error_ = QStringLiteral("Cannot lock the mailbox %1: cannot open %2: %3")
                     .arg(box.name(), path_, SystemErrorText(errno));
        Registry().remove(path_);
        return;
    }
    if (fd < 0) {
        error_ = QStringLiteral("The mailbox %1 is in use by another program (%2 is locked); try again later.")
                     .arg(box.name(), path_);
        Registry().remove(path_);
        return;
    }
    holding = Holding{fd, 1, ::getpid()};
    held_ = true;
    first_ = true;
}

MailboxLock::~MailboxLock()
{
    if (!held_)
        return;
    const std::lock_guard guard(registryMutex);
    const auto found = Registry().find(path_);
    if (found == Registry().end() || --found->depth > 0)
        return;
    ::close(found->fd);
    Registry().erase(found);
}

}  // namespace kiv
