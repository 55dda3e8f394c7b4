/*
 * Runs a dialogue on a low-priority thread and calls whenDone on the owner's thread once it ends,
 * or runs both inline in Direct mode.
 */
#include "transfer/dialogue_runner.h"

#include <QCoreApplication>

namespace kiv {

DialogueRunner::~DialogueRunner()
{
    if (!thread_)
        return;
    // Cut first so that the finished handler, with its deleteLater and whenDone, never runs for
    // this thread.
    QObject::disconnect(thread_, nullptr, owner_, nullptr);
    // Events other than user input are served while waiting, so the thread's calls to the owner's
    // thread can complete.
    while (!thread_->wait(10))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    delete thread_.data();
}

void DialogueRunner::Start(std::function<void()> dialogue, std::function<void()> whenDone)
{
    if (mode_ == Mode::Direct) {
        dialogue();
        whenDone();
        return;
    }
    QThread* thread = QThread::create(std::move(dialogue));
    thread_ = thread;
    QObject::connect(thread, &QThread::finished, owner_, [thread, whenDone = std::move(whenDone)] {
        thread->deleteLater();
        whenDone();
    });
    thread->start(QThread::LowPriority);
}

}  // namespace kiv
