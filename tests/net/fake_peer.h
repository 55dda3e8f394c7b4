#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <thread>

namespace kiv::test {

// One accepted connection of a FakePeer, driven by the test's script on the peer's thread.
class FakeConnection {
public:
    explicit FakeConnection(int fd) : fd_(fd) {}

    void Send(const QByteArray& bytes);
    // Sends one byte at a time with `delayMs` between them.
    void SendSlowly(const QByteArray& bytes, int delayMs);
    // Reads one line without its CR LF; throws std::runtime_error on time-out or close.
    QByteArray ReadLine(int timeoutMs = 5000);
    // Reads one line and throws std::runtime_error unless it is `line`, or starts with it
    // when `prefixOnly`.
    void Expect(const QByteArray& line, bool prefixOnly = false);
    // Reads up to and including `terminator`.
    QByteArray ReadUntil(const QByteArray& terminator, int timeoutMs = 5000);
    // Waits for the client to close; true when it did within the time.
    bool WaitForClose(int timeoutMs = 5000);
    void Pause(int ms);
    const QStringList& Lines() const { return lines_; }

private:
    bool ReadMore(int timeoutMs);

    int fd_;
    QByteArray pending_;
    QStringList lines_;
};

// A scripted server on 127.0.0.1 for faults that real servers do not produce. It accepts one
// connection and runs the script on its own thread; the connection closes when the script
// returns. Lines() lists what the client sent, for checks after Finish().
class FakePeer {
public:
    using Script = std::function<void(FakeConnection&)>;
    explicit FakePeer(Script script);
    ~FakePeer();

    quint16 Port() const { return port_; }
    QString HostAndPort() const;
    // Waits for the script to end; gives its failure text, empty when it ran through.
    QString Finish();
    QStringList Lines();

private:
    void Run();

    Script script_;
    int listenFd_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::mutex lock_;
    QString failure_;
    QStringList lines_;
};

// A loopback port on which nothing listens.
quint16 UnusedPort();

}  // namespace kiv::test
