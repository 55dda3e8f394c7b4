/*
 * Writes go through a process-wide byte budget that InjectedWriteFailure arms; while the budget is
 * -1, every write passes in full. Each WriteSome takes what it writes from the budget, so writes
 * past it fail with the stored errno, and WriteAllBytes loops over partial writes. The other
 * helpers open files by path for fsync, fdatasync or writeback.
 */
#include "common/file_writes.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kiv {
namespace {

constexpr qint64 kDisarmed = -1;

std::atomic<qint64> budget{kDisarmed};
std::atomic<int> failure{0};

// How much of `size` the armed failure lets through; 0 means the write fails.
qint64 Allowed(qint64 size)
{
    // The compare-exchange retries until this call's share is taken, so threads writing at once
    // never pass more than the budget. With 10 left, a write of 4 passes whole and a write of 8
    // then passes 6, leaving 0.
    qint64 left = budget.load();
    while (left != kDisarmed) {
        const qint64 take = std::min(left, size);
        if (budget.compare_exchange_weak(left, left - take))
            return take;
    }
    return size;
}

}  // namespace

qint64 WriteSome(int fd, const char* data, qint64 size)
{
    const qint64 allowed = Allowed(size);
    // An empty write still goes on to write() when the budget is spent.
    if (allowed == 0 && size > 0) {
        errno = failure.load();
        return -1;
    }
    for (;;) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(allowed));
        if (written >= 0 || errno != EINTR)
            return written;
    }
}

bool WriteAllBytes(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const qint64 written = WriteSome(fd, data, size);
        if (written < 0)
            return false;
        // Treating 0 as a full disk keeps the loop from spinning.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool FlushFileData(const QString& path, QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::fdatasync(fd) == 0;
    // Taken before close(), which could change errno.
    const int failure = errno;
    if (fd >= 0)
        ::close(fd);
    if (!flushed && error)
        *error = QStringLiteral("Cannot flush %1: %2").arg(path, SystemErrorText(failure));
    return flushed;
}

void StartFileWriteback(const QString& path)
{
#ifdef SYNC_FILE_RANGE_WRITE
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool WriteFailureArmed()
{
    return budget.load() != kDisarmed;
}

InjectedWriteFailure::InjectedWriteFailure(qint64 bytesLeft, int error)
{
    failure.store(error);
    budget.store(std::max<qint64>(0, bytesLeft));
}

InjectedWriteFailure::~InjectedWriteFailure()
{
    budget.store(kDisarmed);
}

}  // namespace kiv
