#pragma once

#include <QElapsedTimer>

namespace kiv {

// Idle time-out counter: counts whole seconds from Start or Restart and reports TimedOut once
// TimeOut seconds have passed. It is polled by the thread that runs a transfer, so it needs no
// timer events. TimedOut stays set until Restart.
class TmsTimeCounter {
public:
    explicit TmsTimeCounter(int timeOutSeconds = 60) : timeOut_(timeOutSeconds) {}

    int TimeOut() const { return timeOut_; }
    void SetTimeOut(int seconds) { timeOut_ = seconds; }

    void Start();    // Remaining = TimeOut; leaves TimedOut as it is
    void Restart();  // Remaining = TimeOut and TimedOut cleared
    void Stop();     // freezes Remaining

    bool Running() const { return running_; }
    int Remaining() const;  // whole seconds left, never below 0
    bool TimedOut();        // updates and returns the flag

private:
    int timeOut_;
    bool running_ = false;
    bool timedOut_ = false;
    qint64 frozenRemainingMs_ = 0;
    QElapsedTimer clock_;
};

}  // namespace kiv
