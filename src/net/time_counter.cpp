/*
 * Tracks an idle time-out with a monotonic clock and gives it in whole seconds; Stop freezes the
 * remaining time, so Remaining stays fixed until the next Start.
 */
#include "net/time_counter.h"

#include <algorithm>

namespace kiv {

void TmsTimeCounter::Start() {
    clock_.start();
    running_ = true;
}

void TmsTimeCounter::Restart() {
    timedOut_ = false;
    Start();
}

void TmsTimeCounter::Stop() {
    if (running_) {
        frozenRemainingMs_ = std::max<qint64>(0, qint64(timeOut_) * 1000 - clock_.elapsed());
        running_ = false;
    }
}

int TmsTimeCounter::Remaining() const {
    const qint64 ms = running_ ? qint64(timeOut_) * 1000 - clock_.elapsed() : frozenRemainingMs_;
    // Rounds up, so 1500 ms left reads as 2 seconds and 1 ms as 1; anything at or past the limit
    // gives 0.
    return int(std::max<qint64>(0, (ms + 999) / 1000));
}

bool TmsTimeCounter::TimedOut() {
    if (running_ && clock_.elapsed() >= qint64(timeOut_) * 1000) {
        timedOut_ = true;
    }
    return timedOut_;
}

}  // namespace kiv
