#pragma once

#include <QThread>
#include <memory>

#include "transfer/check_host.h"
#include "transfer/check_run.h"
#include "transfer/check_stop.h"

namespace kiv {

// The worker thread of one account's check. It waits out its start delay, then runs the
// check; only the POP3 dialogue runs here, everything else goes through the host. Nothing
// ever waits for it: StopCheck sets its stop and cancels its connection, and the thread
// ends on its own.
class TCheckMail : public QThread {
public:
    TCheckMail(std::unique_ptr<CheckHost> host, CheckRunSettings settings, int delaySeconds);

    // Safe from any thread, at any time (also before the worker has started).
    void StopCheck() { stop_->Stop(); }
    std::shared_ptr<CheckStop> StopHandle() const { return stop_; }

protected:
    void run() override;

private:
    void WaitDelay();

    std::unique_ptr<CheckHost> host_;
    CheckRunSettings settings_;
    int delaySeconds_;
    std::shared_ptr<CheckStop> stop_ = std::make_shared<CheckStop>();
};

}  // namespace kiv
