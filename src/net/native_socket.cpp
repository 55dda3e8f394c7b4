/*
 * Wraps POSIX sockets for a non-blocking connect that is polled in bounded steps, and for shutting
 * down, closing and duplicating a raw descriptor. Failures become EWinsockError through a mapping
 * of errno onto the socket error table. The connector closes its descriptor when destroyed unless
 * Release has handed it over.
 */
#include "net/native_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/errors.h"

namespace kiv {

namespace {

// Uses the table's own text when the mapped code has one; otherwise, as for an errno mapped to
// 10000 + errno, the system's strerror text is kept.
[[noreturn]] void ThrowErrno(int error) {
    const int code = SocketErrorCodeFromErrno(error);
    if (!SocketErrorText(code).isEmpty()) {
        throw EWinsockError(code);
    }
    throw EWinsockError(code, QString::fromLocal8Bit(std::strerror(error)));
}

// Builds an IPv6 address, with its scope id, for IPv6 addresses and an IPv4 one for every other
// address; the returned length is what connect needs.
socklen_t FillAddress(const QHostAddress& address, quint16 port, sockaddr_storage* storage) {
    std::memset(storage, 0, sizeof(*storage));
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, 16);
        in6->sin6_scope_id = address.scopeId().toUInt();
        return sizeof(sockaddr_in6);
    }
    auto* in4 = reinterpret_cast<sockaddr_in*>(storage);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(port);
    in4->sin_addr.s_addr = htonl(address.toIPv4Address());
    return sizeof(sockaddr_in);
}

}  // namespace

// Known errno values map to the table's codes. Any other value becomes 10000 + errno, so an errno
// of 5 reads as code 10005.
int SocketErrorCodeFromErrno(int error) {
    switch (error) {
    case EINTR: return 10004;
    case EACCES:
    case EPERM: return 10013;
    case EINVAL: return 10022;
    case EMFILE:
    case ENFILE: return 10024;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return 10000 + error;
    }
}

NativeConnector::NativeConnector(const QHostAddress& address, quint16 port) {
    sockaddr_storage storage;
    const socklen_t length = FillAddress(address, port, &storage);
    fd_ = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
        ThrowErrno(errno);
    }
    // EINPROGRESS is the normal answer of a non-blocking connect and is left to Wait. Any other
    // failure closes the descriptor before throwing, so it does not leak.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&storage), length) != 0 && errno != EINPROGRESS) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        ThrowErrno(error);
    }
}

NativeConnector::~NativeConnector() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool NativeConnector::Wait(int milliseconds) {
    pollfd entry{fd_, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, milliseconds);
    if (ready < 0) {
        // An interrupted poll only reports "not connected yet".
        if (errno == EINTR) {
            return false;
        }
        ThrowErrno(errno);
    }
    if (ready == 0) {
        return false;
    }
    // Writability alone does not mean success: SO_ERROR tells whether the pending connect failed,
    // and that error is then thrown.
    int error = 0;
    socklen_t size = sizeof(error);
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        ThrowErrno(errno);
    }
    if (error != 0) {
        ThrowErrno(error);
    }
    return true;
}

qintptr NativeConnector::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void ShutdownNativeSocket(qintptr descriptor) {
    if (descriptor >= 0) {
        ::shutdown(int(descriptor), SHUT_RDWR);
    }
}

void CloseNativeSocket(qintptr descriptor) {
    if (descriptor >= 0) {
        ::close(int(descriptor));
    }
}

qintptr DuplicateNativeSocket(qintptr descriptor) {
    return descriptor >= 0 ? ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0) : -1;
}

}  // namespace kiv
