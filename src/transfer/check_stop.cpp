/*
 * Sets the stop flag and cancels any attached client, under the lock that Attach and Detach also
 * take.
 */
#include "transfer/check_stop.h"

#include "net/client_socket.h"

namespace kiv {

void CheckStop::Stop() {
    stopped_.store(true);
    const std::lock_guard<std::mutex> guard(lock_);
    if (client_) {
        client_->Cancel();
    }
}

void CheckStop::Attach(TmsClientSocket* client) {
    const std::lock_guard<std::mutex> guard(lock_);
    client_ = client;
    // A Stop that came before Attach still cancels the new client here.
    if (stopped_.load()) {
        client_->Cancel();
    }
}

void CheckStop::Detach() {
    const std::lock_guard<std::mutex> guard(lock_);
    client_ = nullptr;
}

}  // namespace kiv
