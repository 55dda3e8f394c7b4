#pragma once

#include <QtGlobal>
#include <functional>

namespace kiv {

// Told now and then how far long work on a mailbox file has come, in bytes done of the
// total; returns false when the user asks to stop.
using StoreProgress = std::function<bool(qint64 done, qint64 total)>;

// Passes progress on in steps of about one per cent, so that a window that redraws on each
// report does not slow the work down.
class ProgressSteps {
public:
    ProgressSteps(const StoreProgress& report, qint64 total) : report_(report), total_(total) {}

    // False when the user asked to stop, now or before.
    bool Reach(qint64 done);
    bool stopped() const { return stopped_; }

private:
    const StoreProgress& report_;
    qint64 total_;
    qint64 next_ = 0;
    bool stopped_ = false;
};

}  // namespace kiv
