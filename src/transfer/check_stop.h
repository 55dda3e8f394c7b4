#pragma once

#include <atomic>
#include <mutex>

namespace kiv {

class TmsClientSocket;

// The stop of one check run, shared by the worker and whoever stops it. Stop may come from
// any thread at any time, also before the worker has connected: the flag stays set, and a
// client attached later is cancelled as soon as it is attached.
class CheckStop {
public:
    void Stop();
    bool Stopped() const { return stopped_.load(); }

    // The worker's client while it exists; Stop cancels its transfer.
    void Attach(TmsClientSocket* client);
    void Detach();

private:
    std::atomic<bool> stopped_{false};
    std::mutex lock_;
    TmsClientSocket* client_ = nullptr;
};

}  // namespace kiv
