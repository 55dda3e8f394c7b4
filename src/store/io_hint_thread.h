#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kiv {

// Passes requests that only steer the kernel's page cache (start writing these pages out,
// forget these cached pages) to a thread of its own, so that the kernel's work for them
// runs beside a long copy instead of inside it. Requests run in the order given. The file
// descriptors must stay open until Drain has returned; the destructor drains too.
class IoHintThread {
public:
    IoHintThread();
    ~IoHintThread();
    IoHintThread(const IoHintThread&) = delete;
    IoHintThread& operator=(const IoHintThread&) = delete;

    // Starts writing out bytes [offset, offset + length) of `fd` without waiting for them.
    void StartWriteback(int fd, qint64 offset, qint64 length);
    // Drops the cached pages of bytes [offset, offset + length) of `fd`, which will not be
    // read again.
    void DropCache(int fd, qint64 offset, qint64 length);
    // Returns once every request given so far has run.
    void Drain();

private:
    enum class Kind { Writeback, Drop };
    struct Request {
        Kind kind;
        int fd;
        qint64 offset;
        qint64 length;
    };

    void Post(const Request& request);
    void Run();
    static void Carry(const Request& request);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Request> queue_;
    bool running_ = false;   // a request is being carried out
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kiv
