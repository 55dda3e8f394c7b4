/*
 * Reports only once done reaches next_, then moves next_ total/100 ahead (at least 1); a stop
 * sticks.
 */
#include "store/store_progress.h"

#include <algorithm>

namespace kiv {

bool ProgressSteps::Reach(qint64 done)
{
    if (stopped_ || !report_ || done < next_)
        return !stopped_;
    next_ = done + std::max<qint64>(total_ / 100, 1);
    stopped_ = !report_(done, total_);
    return !stopped_;
}

}  // namespace kiv
