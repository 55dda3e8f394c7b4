/*
 * Runs a blocking TCP client over a QSslSocket, with optional TLS, a read buffer for lines and
 * blocks, and dot-stream transfers. Connect resolves the host, connects each candidate address
 * through NativeConnector, attaches the descriptor and, for implicit TLS, configures and waits for
 * the handshake. Every wait loops in kPollMilliseconds steps and calls CheckInterrupted, which
 * closes the connection and throws on Cancel or on counter_'s time-out; counter_ restarts whenever
 * bytes move. Reads go through input_ and inputPos_, filled by FillBuffer and advanced by Consume.
 * Writes go through SendBuffer in kBlockSize chunks.
 */
#include "net/client_socket.h"

#include <QHostInfo>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <cmath>
#include <cstring>

#include "net/dot_codec.h"
#include "net/errors.h"
#include "net/native_socket.h"

namespace kiv {

namespace {

// Shared text for errors raised when the peer closes while a line or dot stream is still expected.
const char kConnectionClosed[] = "Connection closed by the server";

// Maps a Qt socket error to a code that EWinsockError turns into text through the table in
// SocketErrorText. For example, ConnectionRefusedError gives 10061, listed there as "Connection
// refused". Unmapped errors give 0, and ThrowSocketError then uses Qt's own error text.
int SocketErrorCode(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    default: return 0;
    }
}

// Lowercases and drops every character outside 0-9 and a-f, so "AB:cd:01" and "abcd01" compare
// equal.
QString NormalizedFingerprint(const QString& text) {
    QString hex = text.toLower();
    hex.remove(QRegularExpression(QStringLiteral("[^0-9a-f]")));
    return hex;
}

// For messages: uppercase hex pairs joined by colons, so bytes 0xab 0x01 give "AB:01".
QString ColonHex(const QByteArray& digest) {
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

// Rounds to the nearest whole percent, so 1 of 3 gives 33 and 2 of 3 gives 67. Both callers pass a
// positive total only.
int Percent(qint64 position, qint64 total) {
    return int(std::lround(double(position) * 100.0 / double(total)));
}

}  // namespace

TmsClientSocket::TmsClientSocket(int defaultPort) : port_(defaultPort), defaultPort_(defaultPort) {}

// Close releases the cancel handle and aborts the socket, and fires OnDisconnected only if a
// socket was still open.
TmsClientSocket::~TmsClientSocket() {
    Close();
}

// "name:110" gives host "name" and port 110, and "[::1]:8080" gives host "::1" and port 8080. A
// value without brackets splits at its first colon. A port that fails to parse or lies outside
// 1..65535 falls back to defaultPort_. With no port and a zero default, port_ keeps what SetPort
// stored.
void TmsClientSocket::SetHost(const QString& value) {
    static const QRegularExpression bracketed(QStringLiteral("^\\[([^\\]]*)\\](?::(.*))?$"));
    const QRegularExpressionMatch match = bracketed.match(value);
    QString portText;
    bool hasPort = false;
    if (match.hasMatch()) {
        host_ = match.captured(1);
        hasPort = match.hasCaptured(2);
        portText = match.captured(2);
    } else if (const qsizetype colon = value.indexOf(QLatin1Char(':')); colon >= 0) {
        host_ = value.left(colon);
        hasPort = true;
        portText = value.mid(colon + 1);
    } else {
        host_ = value;
    }
    if (hasPort) {
        bool ok = false;
        const int port = portText.trimmed().toInt(&ok);
        port_ = ok && port > 0 && port < 65536 ? port : defaultPort_;
    } else if (defaultPort_ > 0) {
        port_ = defaultPort_;
    }
}

// Default defers to the virtual SecurityForPort, which this class answers with None for every
// port.
Security TmsClientSocket::EffectiveSecurity() const {
    return security_ == Security::Default ? SecurityForPort(port_) : security_;
}

Security TmsClientSocket::SecurityForPort(int) const {
    return Security::None;
}

bool TmsClientSocket::IsEncrypted() const {
    return socket_ && socket_->isEncrypted();
}

// Returning 1 for every line makes ReadMultiLineReply treat each reply as positive; subclasses
// supply the real parsing.
int TmsClientSocket::ParseReplyCode(const QString&) const {
    return 1;
}

// Clearing canceled_ here is what ends a Cancel's effect at the next Connect.
void TmsClientSocket::ResetState() {
    canceled_ = false;
    peerClosed_ = false;
    input_.clear();
    inputPos_ = 0;
    passes_ = 0;
    counter_.Restart();
}

// Close runs before ResetState so nothing from an earlier connection survives. For implicit TLS,
// the configuration must be set before startClientEncryption. OnConnected fires only after any
// handshake has succeeded.
void TmsClientSocket::Connect() {
    if (host_.trimmed().isEmpty()) {
        throw EmsError(QStringLiteral("Host property must be assigned"));
    }
    Close();
    ResetState();
    if (OnConnecting) {
        OnConnecting();
    }
    OpenConnection();
    if (EffectiveSecurity() == Security::Tls) {
        ConfigureTls();
        socket_->startClientEncryption();
        WaitForHandshake();
    }
    if (OnConnected) {
        OnConnected();
    }
}

// An address literal skips the DNS lookup. A lookup failure gives 11001 for HostNotFound, and
// 11002 for any other error or an empty address list.
QList<QHostAddress> TmsClientSocket::ResolveHost() const {
    QHostAddress literal;
    if (literal.setAddress(host_)) {
        return {literal};
    }
    const QHostInfo info = QHostInfo::fromName(host_);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        throw EWinsockError(info.error() == QHostInfo::HostNotFound ? 11001 : 11002);
    }
    return info.addresses();
}

// Tries the addresses in order under one time-out started before the loop. Each attempt registers
// its descriptor with SetCancelHandle so Cancel can break the connect wait. An EWinsockError moves
// on to the next address and is rethrown only for the last one. Cancel and time-out exceptions are
// not caught and end the loop at once.
void TmsClientSocket::OpenConnection() {
    const QList<QHostAddress> addresses = ResolveHost();
    counter_.Restart();
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        try {
            NativeConnector connector(addresses[i], quint16(port_));
            SetCancelHandle(connector.Descriptor());
            while (!connector.Wait(kPollMilliseconds)) {
                CheckInterrupted();
            }
            AttachSocket(connector.Release());
            return;
        } catch (const EWinsockError&) {
            SetCancelHandle(-1);
            if (i + 1 == addresses.size()) {
                throw;
            }
        }
    }
}

// Under the lock, closes the previous duplicate before storing a duplicate of the new descriptor,
// so Cancel never shuts down a stale handle.
void TmsClientSocket::SetCancelHandle(qintptr descriptor) {
    std::lock_guard lock(cancelLock_);
    CloseNativeSocket(cancelHandle_);
    cancelHandle_ = DuplicateNativeSocket(descriptor);
}

// If Qt refuses the descriptor, it was never owned by the socket. It is closed here after the
// cancel duplicate is released.
void TmsClientSocket::AttachSocket(qintptr descriptor) {
    socket_ = std::make_unique<QSslSocket>();
    if (!socket_->setSocketDescriptor(descriptor)) {
        const QString text = socket_->errorString();
        socket_.reset();
        SetCancelHandle(-1);
        CloseNativeSocket(descriptor);
        throw EWinsockError(0, text);
    }
    // Commands and replies alternate in small writes; waiting for acknowledgements between
    // them would cost a delayed-ACK interval per command.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

// The CA file is tried as PEM, then as DER, and its certificates are added to the system CAs
// rather than replacing them. With a pin, QueryPeer keeps chain errors from aborting the
// handshake, and CheckPinnedCertificate decides afterwards. The verify name is host_ as typed, not
// the resolved address.
void TmsClientSocket::ConfigureTls() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!tls_.caFile.isEmpty()) {
        QList<QSslCertificate> extra = QSslCertificate::fromPath(tls_.caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            extra = QSslCertificate::fromPath(tls_.caFile, QSsl::Der);
        }
        if (extra.isEmpty()) {
            Close();
            throw EmsTlsError(QStringLiteral("Cannot read a CA certificate from \"%1\"").arg(tls_.caFile));
        }
        config.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    }
    config.setPeerVerifyMode(tls_.pinnedSha256.isEmpty() ? QSslSocket::VerifyPeer : QSslSocket::QueryPeer);
    socket_->setSslConfiguration(config);
    socket_->setPeerVerifyName(host_);
}

// The state check comes before each wait, so a connection that drops mid-handshake fails at once.
// Handshake errors are listed when Qt reports any; otherwise the socket's error text is used.
void TmsClientSocket::WaitForHandshake() {
    counter_.Restart();
    while (!socket_->isEncrypted()) {
        CheckInterrupted();
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            QStringList reasons;
            for (const QSslError& error : socket_->sslHandshakeErrors()) {
                reasons << error.errorString();
            }
            const QString text = reasons.isEmpty()
                ? QStringLiteral("TLS handshake failed: %1").arg(socket_->errorString())
                : QStringLiteral("The server's certificate was refused: %1").arg(reasons.join(QStringLiteral("; ")));
            Close();
            throw EmsTlsError(text);
        }
        socket_->waitForEncrypted(kPollMilliseconds);
    }
    CheckPinnedCertificate();
}

void TmsClientSocket::CheckPinnedCertificate() {
    if (tls_.pinnedSha256.isEmpty()) {
        return;
    }
    // The digest's hex and the configured pin are both normalized, so case and separators in the
    // pin do not matter.
    const QByteArray digest = socket_->peerCertificate().digest(QCryptographicHash::Sha256);
    if (NormalizedFingerprint(QString::fromLatin1(digest.toHex())) != NormalizedFingerprint(tls_.pinnedSha256)) {
        Close();
        throw EmsTlsError(QStringLiteral("The server's certificate does not match the pinned fingerprint "
                                         "(its SHA-256 fingerprint is %1)")
                              .arg(ColonHex(digest)));
    }
}

// Drops both this object's buffered bytes and whatever Qt has already received.
void TmsClientSocket::DiscardBufferedInput() {
    Consume(Buffered());
    if (socket_) {
        socket_->readAll();
    }
}

void TmsClientSocket::StartTlsHandshake() {
    // A zero-time wait picks up bytes that have already arrived without blocking, so data the
    // server sent ahead of the handshake is caught here.
    socket_->waitForReadyRead(0);
    if (Buffered() > 0 || socket_->bytesAvailable() > 0) {
        Close();
        throw EmsTlsError(QStringLiteral("The server sent data before the TLS handshake; the connection was closed"));
    }
    ConfigureTls();
    socket_->startClientEncryption();
    WaitForHandshake();
}

// Clears the read buffer even without a socket. OnDisconnected fires only when a socket existed,
// so repeated calls fire it once.
void TmsClientSocket::Close() {
    SetCancelHandle(-1);
    input_.clear();
    inputPos_ = 0;
    if (socket_) {
        socket_->abort();
        socket_.reset();
        if (OnDisconnected) {
            OnDisconnected();
        }
    }
}

// The flag is set before the shutdown, so the owner's next CheckInterrupted throws. Shutting down
// the duplicate wakes the owner from a blocked wait. The lock stops SetCancelHandle from closing
// that handle meanwhile.
void TmsClientSocket::Cancel() {
    canceled_ = true;
    std::lock_guard lock(cancelLock_);
    ShutdownNativeSocket(cancelHandle_);
}

// A cancel is reported ahead of a time-out when both apply.
void TmsClientSocket::CheckInterrupted() {
    if (canceled_) {
        Close();
        throw EmsCanceledError();
    }
    if (counter_.TimedOut()) {
        Close();
        throw EmsTimedOutError();
    }
}

void TmsClientSocket::Pause() {
    // Sleeps only on every tenth call since ResetState and only when sleepTime_ is 0 or more. The
    // default of -1 never sleeps. With 50, the reads numbered 10, 20 and so on each add 50 ms.
    if (sleepTime_ >= 0 && ++passes_ % 10 == 0) {
        QThread::msleep(sleepTime_);
    }
}

void TmsClientSocket::ThrowSocketError() {
    // Error and text are captured first because Close destroys the socket they come from.
    const QAbstractSocket::SocketError error = socket_->error();
    const QString text = socket_->errorString();
    Close();
    const int code = SocketErrorCode(error);
    if (error == QAbstractSocket::SslHandshakeFailedError) {
        throw EmsTlsError(text);
    }
    if (code != 0) {
        throw EWinsockError(code);
    }
    throw EWinsockError(0, text);
}

void TmsClientSocket::Progress(int percent, qint64 bytes, qint64 lines) {
    if (OnTransferProgress) {
        OnTransferProgress(percent, bytes, lines);
    }
}

// When every buffered byte is consumed, the buffer is emptied so it does not keep growing.
void TmsClientSocket::Consume(qsizetype count) {
    inputPos_ += count;
    if (inputPos_ == input_.size()) {
        input_.clear();
        inputPos_ = 0;
    }
}

bool TmsClientSocket::FillBuffer() {
    if (!socket_) {
        // Checking first lets a cancel that closed the socket surface as EmsCanceledError rather
        // than 10057.
        CheckInterrupted();
        throw EWinsockError(10057);
    }
    // Compacts only once more than a block of consumed bytes sits at the front, which limits how
    // often bytes are moved.
    if (inputPos_ > kBlockSize) {
        input_.remove(0, inputPos_);
        inputPos_ = 0;
    }
    counter_.Restart();
    for (;;) {
        CheckInterrupted();
        if (const qint64 available = socket_->bytesAvailable(); available > 0) {
            input_.append(socket_->read(std::min(available, kBlockSize)));
            Pause();
            return true;
        }
        // A remote close, time-out or unknown error counts as an orderly end and returns false.
        // Any other error throws.
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            const auto error = socket_->error();
            if (error != QAbstractSocket::RemoteHostClosedError && error != QAbstractSocket::SocketTimeoutError &&
                error != QAbstractSocket::UnknownSocketError) {
                ThrowSocketError();
            }
            peerClosed_ = true;
            return false;
        }
        socket_->waitForReadyRead(kPollMilliseconds);
    }
}

// Searches at most kMaxLineLength + 2 bytes, room for 2047 characters plus CR LF. If the peer
// closes, the leftover bytes become the last line. The length is checked again after the CR is
// dropped: 2048 bytes then LF gives taken 2049 and a 2048-byte line, which is refused.
QByteArray TmsClientSocket::ReadLine() {
    for (;;) {
        const char* begin = input_.constData() + inputPos_;
        qsizetype available = Buffered();
        const qsizetype searched = std::min<qsizetype>(available, kMaxLineLength + 2);
        const void* lf = searched > 0 ? std::memchr(begin, '\n', size_t(searched)) : nullptr;
        qsizetype taken = lf ? static_cast<const char*>(lf) - begin + 1 : -1;
        if (!lf && available >= kMaxLineLength + 2) {
            Close();
            throw EmsError(QStringLiteral("The server sent a line longer than %1 bytes").arg(kMaxLineLength));
        }
        if (!lf && !FillBuffer()) {
            begin = input_.constData() + inputPos_;
            available = Buffered();
            if (available == 0) {
                Close();
                throw EmsError(QString::fromLatin1(kConnectionClosed));
            }
            taken = available;
        }
        if (taken >= 0) {
            QByteArray line(begin, lf ? taken - 1 : taken);
            Consume(taken);
            if (line.endsWith('\r')) {
                line.chop(1);
            }
            if (line.size() > kMaxLineLength) {
                Close();
                throw EmsError(QStringLiteral("The server sent a line longer than %1 bytes").arg(kMaxLineLength));
            }
            return line;
        }
    }
}

int TmsClientSocket::ReadReply(QString& reply) {
    // Replies are decoded as UTF-8 and kept as LastReply.
    reply = QString::fromUtf8(ReadLine());
    lastReply_ = reply;
    return ParseReplyCode(reply);
}

// "250-a", "250-b", "250 ok" returns the code of the first line. A first line with a code of 0 or
// less, or no "-" at index 3, ends at once. The end line must repeat the three-character prefix
// followed by a space or nothing. More than 1000 further lines are refused.
int TmsClientSocket::ReadMultiLineReply(QStringList* lines) {
    constexpr int kMaxReplyLines = 1000;
    QString line;
    const int code = ReadReply(line);
    if (lines) {
        lines->append(line);
    }
    if (code <= 0 || line.size() < 4 || line[3] != QLatin1Char('-')) {
        return code;
    }
    const QString prefix = line.left(3);
    for (int count = 0;; ++count) {
        if (count == kMaxReplyLines) {
            Close();
            throw EmsError(QStringLiteral("The server's reply has more than %1 lines").arg(kMaxReplyLines));
        }
        ReadReply(line);
        if (lines) {
            lines->append(line);
        }
        if (line.startsWith(prefix) && (line.size() == 3 || line[3] == QLatin1Char(' '))) {
            return code;
        }
    }
}

void TmsClientSocket::WriteLine(const QString& text) {
    // Checked before anything is sent, so a refused command leaves the connection untouched.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0))) {
        throw EmsError(QStringLiteral("A command must not contain line breaks or NUL characters"));
    }
    SendBuffer(text.toUtf8() + "\r\n");
}

void TmsClientSocket::WaitUntilWritten() {
    // Pending bytes include those still waiting for encryption. The time-out restarts only when
    // the count shrinks, so a slow but moving send survives and a stall of TimeOut seconds does
    // not.
    const auto pending = [this] { return socket_->bytesToWrite() + socket_->encryptedBytesToWrite(); };
    counter_.Restart();
    qint64 last = pending();
    while (last > 0) {
        CheckInterrupted();
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            ThrowSocketError();
        }
        socket_->waitForBytesWritten(kPollMilliseconds);
        if (const qint64 now = pending(); now < last) {
            last = now;
            counter_.Restart();
        }
    }
}

void TmsClientSocket::SendBuffer(const QByteArray& data) {
    // Waiting after each block keeps at most kBlockSize queued and checks cancel and time-out per
    // block. Empty data sends nothing.
    for (qsizetype offset = 0; offset < data.size(); offset += kBlockSize) {
        CheckInterrupted();
        if (!socket_) {
            throw EWinsockError(10057);
        }
        const qsizetype size = std::min<qsizetype>(kBlockSize, data.size() - offset);
        if (socket_->write(data.constData() + offset, size) != size) {
            ThrowSocketError();
        }
        WaitUntilWritten();
    }
}

// Sequential devices are not seeked and get total 0, which reports percent -1. A random-access
// source ends on atEnd. A sequential one ends only when a read returns 0, which sends just the
// stuffer's end line. Progress is reported only for non-empty reads.
void TmsClientSocket::SendDotStream(QIODevice& source, qint64 from) {
    if (!source.isSequential() && !source.seek(from)) {
        throw EmsError(QStringLiteral("Cannot read the message: %1").arg(source.errorString()));
    }
    const qint64 total = source.isSequential() ? 0 : source.size() - from;
    DotStuffer stuffer;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    qint64 sent = 0;
    for (;;) {
        const qint64 n = source.read(block.data(), kBlockSize);
        if (n < 0) {
            throw EmsError(QStringLiteral("Cannot read the message: %1").arg(source.errorString()));
        }
        QByteArray wire = stuffer.Feed(block.constData(), n);
        sent += n;
        const bool last = n == 0 || (!source.isSequential() && source.atEnd());
        if (last) {
            wire += stuffer.Finish();  // the end line travels with the last block
        }
        SendBuffer(wire);
        if (n > 0) {
            Progress(total > 0 ? Percent(sent, total) : -1, sent, -1);
        }
        if (last) {
            return;
        }
    }
}

// The decoder stops right after the terminating line, so bytes that follow stay in input_ for the
// next reply. Stuffing and line ends can push the received count past expectedSize; a percent over
// 100 is then reported as 0.
qint64 TmsClientSocket::ReceiveDotStream(QIODevice& target, qint64 expectedSize) {
    DotStreamDecoder decoder(target);
    qint64 received = 0;
    while (!decoder.Done()) {
        if (Buffered() == 0 && !FillBuffer()) {
            Close();
            throw EmsError(QStringLiteral("%1 before the end of the data").arg(QLatin1String(kConnectionClosed)));
        }
        const qsizetype taken = decoder.Feed(input_.constData() + inputPos_, Buffered());
        Consume(taken);
        received += taken;
        int percent = -1;
        if (expectedSize >= 1) {
            percent = Percent(received, expectedSize);
            percent = percent > 100 ? 0 : percent;
        }
        Progress(percent, received, decoder.LineCount());
    }
    return decoder.BytesWritten();
}

// A name without a dot gets the local domain appended. It is used only if it matches the dotted
// pattern of letters, digits and inner hyphens; otherwise an address literal of the connection's
// local end is used, or loopback when no socket is open.
QString TmsClientSocket::LocalHostNameForGreeting() const {
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    QString name = QHostInfo::localHostName();
    if (!name.contains(QLatin1Char('.'))) {
        const QString domain = QHostInfo::localDomainName();
        if (!domain.isEmpty()) {
            name += QLatin1Char('.') + domain;
        }
    }
    if (hostName.match(name).hasMatch()) {
        return name;
    }
    const QHostAddress local = socket_ ? socket_->localAddress() : QHostAddress(QHostAddress::LocalHost);
    if (local.protocol() == QAbstractSocket::IPv6Protocol) {
        if (const QHostAddress v4(local.toIPv4Address()); local.isEqual(v4, QHostAddress::ConvertV4MappedToIPv4)) {
            return QStringLiteral("[%1]").arg(v4.toString());
        }
        return QStringLiteral("[IPv6:%1]").arg(local.toString());
    }
    return QStringLiteral("[%1]").arg(local.toString());
}

}  // namespace kiv
