#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "net/time_counter.h"

class QSslSocket;

namespace kiv {

// How a connection is protected. Default lets the port decide (995 and 465 mean TLS on
// connect, 587 STARTTLS, anything else none).
enum class Security { Default, None, StartTls, Tls };

// How the server's certificate is checked: always against the system's CAs and the host
// name, plus the certificates of an extra CA file when one is named. A pinned SHA-256
// fingerprint (hex, colons optional) replaces the chain check: then exactly that
// certificate is accepted, which suits self-signed servers.
struct TlsOptions {
    QString caFile;
    QString pinnedSha256;
};

// Progress of a stream transfer: percent (-1 without a known total), bytes moved so far in
// this transfer, lines received so far (-1 when not counted).
using TransferProgressHandler = std::function<void(int percent, qint64 byteCount, qint64 lineCount)>;

// One TCP client connection, optionally protected by TLS, with line and block transfers.
// All transfers run on the thread that calls Connect and wait in steps of at most 100 ms, so
// that the idle time-out (TimeOut seconds without any byte moving) and Cancel, which any
// thread may call, take effect at once. The connection belongs to that thread; Close and the
// destructor must run there too.
class TmsClientSocket {
public:
    explicit TmsClientSocket(int defaultPort = 0);
    virtual ~TmsClientSocket();
    TmsClientSocket(const TmsClientSocket&) = delete;
    TmsClientSocket& operator=(const TmsClientSocket&) = delete;

    // "name:port" sets both; a name alone resets Port to DefaultPort. "[v6 address]:port" works too.
    void SetHost(const QString& value);
    const QString& Host() const { return host_; }
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    int DefaultPort() const { return defaultPort_; }

    int TimeOut() const { return counter_.TimeOut(); }
    void SetTimeOut(int seconds) { counter_.SetTimeOut(seconds); }
    int SleepTime() const { return sleepTime_; }
    void SetSleepTime(int milliseconds) { sleepTime_ = milliseconds; }

    Security GetSecurity() const { return security_; }
    void SetSecurity(Security security) { security_ = security; }
    Security EffectiveSecurity() const;
    const TlsOptions& Tls() const { return tls_; }
    void SetTls(const TlsOptions& options) { tls_ = options; }
    bool IsEncrypted() const;

    const QString& LastReply() const { return lastReply_; }

    std::function<void()> OnConnecting;
    std::function<void()> OnConnected;
    std::function<void()> OnDisconnected;
    TransferProgressHandler OnTransferProgress;

    virtual void Connect();
    bool IsOpen() const { return socket_ != nullptr; }
    void Close();
    // Safe from any thread: the running transfer ends with EmsCanceledError and the
    // connection is shut down. Stays in force until the next Connect.
    void Cancel();
    bool Canceled() const { return canceled_.load(); }

    // Sends text (UTF-8) and CR LF. Text holding CR, LF or NUL is refused with EmsError.
    void WriteLine(const QString& text);
    void SendBuffer(const QByteArray& data);
    // One line without its line end, at most 2047 bytes (a longer line raises EmsError). A
    // peer that closes mid-line gives the bytes so far; one that closes first raises EmsError.
    QByteArray ReadLine();
    int ReadReply(QString& reply);
    // Reads a reply whose lines carry "-" after the code up to its last line; returns the code
    // of the first line. Every line goes to `lines` when given. LastReply is the last line.
    int ReadMultiLineReply(QStringList* lines = nullptr);

    // Sends `source` from `from` to its end as dot-stuffed message data ending with ".".
    void SendDotStream(QIODevice& source, qint64 from = 0);
    // Receives dot-terminated data into `target`, unstuffed and without the final "." line.
    // Reports percent of `expectedSize` (< 1: unknown). Returns the bytes written. A
    // connection that closes before the final line raises EmsError.
    qint64 ReceiveDotStream(QIODevice& target, qint64 expectedSize);

    // This machine's name for greetings: its fully qualified name, or else an address
    // literal of the local end of the connection ("[127.0.0.1]").
    QString LocalHostNameForGreeting() const;

    static constexpr int kMaxLineLength = 2047;
    static constexpr int kPollMilliseconds = 100;
    static constexpr qint64 kBlockSize = 32768;

protected:
    virtual int ParseReplyCode(const QString& line) const;
    virtual Security SecurityForPort(int port) const;

    // STARTTLS support: drop unread plain text before sending the command, and after the
    // server's go-ahead refuse any byte it sent before the handshake, then shake hands.
    void DiscardBufferedInput();
    void StartTlsHandshake();

private:
    void ResetState();
    void OpenConnection();
    QList<QHostAddress> ResolveHost() const;
    void AttachSocket(qintptr descriptor);
    void SetCancelHandle(qintptr descriptor);
    void ConfigureTls();
    void WaitForHandshake();
    void CheckPinnedCertificate();
    bool FillBuffer();
    void WaitUntilWritten();
    void CheckInterrupted();
    void Pause();
    void ThrowSocketError();
    void Progress(int percent, qint64 bytes, qint64 lines);
    qsizetype Buffered() const { return input_.size() - inputPos_; }
    void Consume(qsizetype count);

    QString host_;
    int port_;
    int defaultPort_;
    int sleepTime_ = -1;
    int passes_ = 0;
    Security security_ = Security::Default;
    TlsOptions tls_;
    QString lastReply_;
    TmsTimeCounter counter_;

    std::unique_ptr<QSslSocket> socket_;
    QByteArray input_;  // bytes read from the connection and not yet consumed
    qsizetype inputPos_ = 0;
    bool peerClosed_ = false;

    std::atomic<bool> canceled_{false};
    // A duplicate of the connection's descriptor, for Cancel: shutting it down breaks the
    // owner's wait, and as it is our own it never names a socket Qt has already closed.
    std::mutex cancelLock_;
    qintptr cancelHandle_ = -1;
};

}  // namespace kiv
