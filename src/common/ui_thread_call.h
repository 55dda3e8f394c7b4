#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <type_traits>
#include <utility>

namespace kiv {

// Runs `work` on the thread that owns `context` and gives back its result. A caller already on
// that thread (the UI thread itself, and tests that drive a worker's steps directly) runs it at
// once; a worker thread waits for it through a blocking queued call, so that everything the
// work touches is touched by the owning thread only. The owning thread must keep its event
// loop running while workers call in, and must never wait for such a worker itself.
template <typename Work>
auto CallOnThreadOf(QObject* context, Work&& work) -> std::invoke_result_t<Work>
{
    using Result = std::invoke_result_t<Work>;
    if (QThread::currentThread() == context->thread())
        return std::forward<Work>(work)();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(context, std::forward<Work>(work), Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            context, [&result, &work] { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

}  // namespace kiv
