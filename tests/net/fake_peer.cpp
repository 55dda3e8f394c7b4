#include "fake_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace kiv::test {

namespace {

// The zeroed address leaves port 0, so bind takes any free port and getsockname reads back the
// port chosen.
int ListenOnLoopback(quint16* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("cannot listen on loopback");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

bool WaitReadable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    // poll returns 0 on timeout and -1 on error, and both give false. A peer that has closed also
    // counts as readable.
    return ::poll(&entry, 1, timeoutMs) > 0;
}

}  // namespace

void FakeConnection::Send(const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // send may write only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed socket into an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) {
            throw std::runtime_error("send failed: the client has gone");
        }
        sent += n;
    }
}

// Each byte goes out in its own send, followed by a pause, so the client receives the data in
// pieces. TCP_NODELAY, set in Run, keeps these small writes from being held back.
void FakeConnection::SendSlowly(const QByteArray& bytes, int delayMs) {
    for (const char c : bytes) {
        Send(QByteArray(1, c));
        Pause(delayMs);
    }
}

void FakeConnection::Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool FakeConnection::ReadMore(int timeoutMs) {
    if (!WaitReadable(fd_, timeoutMs)) {
        return false;
    }
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
    // recv gives 0 when the client closes and a negative value on error; either ends the read.
    if (n <= 0) {
        return false;
    }
    pending_.append(buffer, n);
    return true;
}

QByteArray FakeConnection::ReadUntil(const QByteArray& terminator, int timeoutMs) {
    for (;;) {
        const qsizetype at = pending_.indexOf(terminator);
        if (at >= 0) {
            // The returned data includes the terminator. Bytes after it stay in pending_ for the
            // next read.
            const QByteArray data = pending_.left(at + terminator.size());
            pending_.remove(0, data.size());
            return data;
        }
        if (!ReadMore(timeoutMs)) {
            throw std::runtime_error("the client sent no \"" + terminator.toStdString() + "\"; got \"" +
                                     pending_.toStdString() + "\"");
        }
    }
}

QByteArray FakeConnection::ReadLine(int timeoutMs) {
    QByteArray line = ReadUntil("\r\n", timeoutMs);
    line.chop(2);
    lines_.append(QString::fromUtf8(line));
    return line;
}

void FakeConnection::Expect(const QByteArray& line, bool prefixOnly) {
    const QByteArray got = ReadLine();
    // With prefixOnly, only the start of the line has to match.
    if (prefixOnly ? !got.startsWith(line) : got != line) {
        throw std::runtime_error("expected \"" + line.toStdString() + "\", got \"" + got.toStdString() + "\"");
    }
}

bool FakeConnection::WaitForClose(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Polling in 50 ms steps keeps the deadline checked. Data that arrives is read and thrown
        // away until recv reports the close.
        if (WaitReadable(fd_, 50)) {
            char buffer[4096];
            if (::recv(fd_, buffer, sizeof(buffer), 0) <= 0) {
                return true;
            }
        }
    }
    return false;
}

FakePeer::FakePeer(Script script) : script_(std::move(script)) {
    // The socket is listening before the thread starts, so HostAndPort is valid at once and a
    // client that connects early is queued.
    listenFd_ = ListenOnLoopback(&port_);
    thread_ = std::thread([this] { Run(); });
}

FakePeer::~FakePeer() {
    Finish();
}

QString FakePeer::HostAndPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void FakePeer::Run() {
    QString failure;
    QStringList lines;
    if (!WaitReadable(listenFd_, 10000)) {
        failure = QStringLiteral("no client connected");
    } else {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        FakeConnection connection(fd);
        try {
            script_(connection);
        } catch (const std::exception& error) {
            failure = QString::fromStdString(error.what());
        }
        lines = connection.Lines();
        ::close(fd);
    }
    // The results are written under the lock that Finish and Lines take.
    std::lock_guard guard(lock_);
    failure_ = failure;
    lines_ = lines;
}

QString FakePeer::Finish() {
    // After the first join the thread is no longer joinable, so the listening socket is closed
    // just once. The destructor calls this too.
    if (thread_.joinable()) {
        thread_.join();
        ::close(listenFd_);
    }
    std::lock_guard guard(lock_);
    return failure_;
}

QStringList FakePeer::Lines() {
    // Joining first ensures lines_ holds every line the script read.
    Finish();
    std::lock_guard guard(lock_);
    return lines_;
}

// Binds and closes at once, giving a port that was free a moment ago and that nothing here listens
// on afterwards.
quint16 UnusedPort() {
    quint16 port = 0;
    const int fd = ListenOnLoopback(&port);
    ::close(fd);
    return port;
}

}  // namespace kiv::test
