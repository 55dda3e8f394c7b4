#pragma once

#include <QHostAddress>

namespace kiv {

// The few socket calls Qt offers no bounded or cross-thread form of: a non-blocking connect
// that is polled in short steps, and a shutdown that another thread may call to break the
// owner's pending wait.
class NativeConnector {
public:
    // Starts connecting; throws EWinsockError when the attempt fails at once.
    NativeConnector(const QHostAddress& address, quint16 port);
    ~NativeConnector();
    NativeConnector(const NativeConnector&) = delete;
    NativeConnector& operator=(const NativeConnector&) = delete;

    // Waits up to `milliseconds`; true once connected. Throws EWinsockError on failure.
    bool Wait(int milliseconds);

    qintptr Descriptor() const { return fd_; }
    qintptr Release();  // hands the connected descriptor over; the connector forgets it

private:
    int fd_ = -1;
};

// Ends both directions of a connected socket without closing its descriptor.
void ShutdownNativeSocket(qintptr descriptor);
void CloseNativeSocket(qintptr descriptor);
// A second descriptor for the same socket (-1 for -1).
qintptr DuplicateNativeSocket(qintptr descriptor);

// Maps an errno value of a socket call onto the socket error table's codes.
int SocketErrorCodeFromErrno(int error);

}  // namespace kiv
