#include "store/store_progress.h"

#include <algorithm>

namespace kiv {

bool ProgressSteps::Reach(qint64 done)
{
    if (!report_ || done < next_)
        return true;
    next_ = done + std::max<qint64>(total_ / 100, 1);
    return report_(done, total_);
}

}  // namespace kiv
