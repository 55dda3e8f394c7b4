/*
 * Keeps one running copy per user and data root, using a local socket. The socket's name is a hash
 * of the data root's path, inside a folder that only the user can reach. Claim first tries to hand
 * the text to a copy already listening there. Only when none answers does it remove the stale
 * socket and listen itself. Accept then reads one line, up to a byte limit, from each incoming
 * connection and emits HandOverReceived; a peer that stays silent past the receive time-out is
 * dropped.
 */
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace kiv {
namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr int kReceiveTimeoutMs = 2000;
// A longer hand-over is cut at this size, and what did arrive is still delivered.
constexpr qint64 kMaxHandOverBytes = 4096;

constexpr QFileDevice::Permissions kOwnerAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

bool IsUserOnlyFolder(const QString& path)
{
    const QFileInfo info(path);
    // The folder must be a real directory rather than a link, must be owned by this user, and must
    // have no group or other permission bits.
    return info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid() && !(info.permissions() & kOthers);
}

QString SocketPathFor(const QString& dataRoot, QString* error)
{
    const QString folder = UserOnlySocketFolder(error);
    if (folder.isEmpty())
        return QString();
    // The canonical path gives two spellings of the same folder a single socket. A data root that
    // does not exist yet has no canonical path, so its cleaned absolute path is hashed instead.
    const QString canonical = QFileInfo(dataRoot).canonicalFilePath();
    const QString key = canonical.isEmpty() ? QDir::cleanPath(QDir(dataRoot).absolutePath()) : canonical;
    // Only the first 20 hex digits of the SHA-256 hash are used, which gives names of a fixed
    // length.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(20);
    return folder + QStringLiteral("/kivmail-") + QString::fromLatin1(digest);
}

}  // namespace

QString UserOnlySocketFolder(QString* error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsUserOnlyFolder(runtime))
        return runtime;
    const QString folder = QDir::tempPath() + QStringLiteral("/kivmail-%1").arg(::getuid());
    // The fallback folder gets owner-only permissions only when this call creates it; a folder
    // that already exists is used only if it passes the check below.
    if (!QFileInfo::exists(folder) && QDir().mkdir(folder))
        QFile::setPermissions(folder, kOwnerAll);
    if (IsUserOnlyFolder(folder))
        return folder;
    if (error)
        *error = QStringLiteral("%1 is not a folder that only this user can reach").arg(folder);
    return QString();
}

SingleInstance::SingleInstance(const QString& dataRoot, QObject* parent)
    : QObject(parent), socketPath_(SocketPathFor(dataRoot, &error_))
{
    // UserAccessOption restricts connections to the current user.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.setMaxPendingConnections(8);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
}

SingleInstance::Role SingleInstance::Claim(const QString& text)
{
    // Without a socket path this copy can neither find a running copy nor become one.
    if (socketPath_.isEmpty())
        return Role::Alone;
    if (Send(text))
        return Role::HandedOver;
    // Nobody answers on the socket: it is left over from a copy that crashed.
    QLocalServer::removeServer(socketPath_);
    if (server_.listen(socketPath_))
        return Role::First;
    // Another copy may have started at the same moment.
    if (Send(text))
        return Role::HandedOver;
    error_ = server_.errorString();
    return Role::Alone;
}

bool SingleInstance::Send(const QString& text) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(text.toUtf8() + '\n');
    // If the bytes were written before the wait began, nothing is left pending, and that also
    // counts as sent.
    const bool sent = socket.waitForBytesWritten(kConnectTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

// Each connection delivers one line; a peer that says nothing in time is dropped.
void SingleInstance::Accept()
{
    // Drains every pending connection, because a single newConnection signal can stand for
    // several.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        struct Pending {
            QByteArray data;
            bool done = false;
        };
        // State shared by the three handlers below; the shared pointer keeps it alive after this
        // loop pass ends.
        auto pending = std::make_shared<Pending>();
        auto finish = [this, socket, pending](bool deliver) {
            // Whichever comes first wins: a line end, the size limit, a disconnect or the
            // time-out. Later calls do nothing.
            if (pending->done)
                return;
            pending->done = true;
            socket->deleteLater();
            // The text up to the first newline is delivered; when there is no newline, everything
            // received is.
            const qsizetype end = pending->data.indexOf('\n');
            if (deliver)
                Q_EMIT HandOverReceived(QString::fromUtf8(end < 0 ? pending->data : pending->data.left(end)));
        };
        auto readMore = [socket, pending, finish](bool ended) {
            if (socket->bytesAvailable() > 0)
                pending->data.append(socket->read(kMaxHandOverBytes - pending->data.size()));
            if (ended || pending->data.contains('\n') || pending->data.size() >= kMaxHandOverBytes)
                finish(true);
        };
        connect(socket, &QLocalSocket::readyRead, socket, [readMore] { readMore(false); });
        // A disconnect reads whatever is left and delivers it, even without a newline.
        connect(socket, &QLocalSocket::disconnected, socket, [readMore] { readMore(true); });
        // Parented to the socket, so the timer's handler does not run once the socket is gone.
        QTimer::singleShot(kReceiveTimeoutMs, socket, [finish] { finish(false); });
    }
}

}  // namespace kiv

// Compiled here rather than with the other meta-object code, so that a program that does
// not use this class does not link what it needs.
#include "moc_single_instance.cpp"
