#include "store/io_hint_thread.h"

#include <fcntl.h>

namespace kiv {

IoHintThread::IoHintThread() : thread_([this] { Run(); }) {}

IoHintThread::~IoHintThread()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void IoHintThread::StartWriteback(int fd, qint64 offset, qint64 length)
{
    Post({Kind::Writeback, fd, offset, length});
}

void IoHintThread::DropCache(int fd, qint64 offset, qint64 length)
{
    Post({Kind::Drop, fd, offset, length});
}

void IoHintThread::Drain()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !running_; });
}

void IoHintThread::Post(const Request& request)
{
    if (request.length <= 0)
        return;
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(request);
    }
    changed_.notify_all();
}

// Works through the queue until asked to stop; what is still queued then is carried out
// first, so no request is lost.
void IoHintThread::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty())
            return;
        const Request request = queue_.front();
        queue_.pop_front();
        running_ = true;
        lock.unlock();
        Carry(request);
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

// The kernel may refuse either request (another file kind, an old kernel); both are only
// hints, and what they would have done happens later anyway, so a refusal is ignored.
void IoHintThread::Carry(const Request& request)
{
    if (request.kind == Kind::Writeback)
        ::sync_file_range(request.fd, request.offset, request.length, SYNC_FILE_RANGE_WRITE);
    else
        ::posix_fadvise(request.fd, request.offset, request.length, POSIX_FADV_DONTNEED);
}

}  // namespace kiv
