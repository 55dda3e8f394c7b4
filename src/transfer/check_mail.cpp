#include "transfer/check_mail.h"

#include <QDeadlineTimer>

namespace kiv {

namespace {

constexpr int kStopPollMs = 50;

}  // namespace

TCheckMail::TCheckMail(std::unique_ptr<CheckHost> host, CheckRunSettings settings, int delaySeconds)
    : host_(std::move(host)), settings_(settings), delaySeconds_(delaySeconds) {}

// A stop ends the wait at once.
void TCheckMail::WaitDelay() {
    const QDeadlineTimer deadline(std::chrono::seconds(std::max(delaySeconds_, 0)));
    while (!deadline.hasExpired() && !stop_->Stopped()) {
        QThread::msleep(std::min<qint64>(kStopPollMs, deadline.remainingTime()));
    }
}

void TCheckMail::run() {
    setPriority(QThread::LowPriority);
    WaitDelay();
    try {
        // A run stopped during its delay still reports, so that its row and log close.
        CheckRun(*host_, stop_, settings_).Execute();
    } catch (...) {
        // Whatever escapes ends this account's check quietly; the others go on.
    }
}

}  // namespace kiv
