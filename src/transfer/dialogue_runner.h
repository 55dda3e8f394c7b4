#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>

namespace kiv {

// Runs the SMTP dialogue of a send run on a thread of its own and, once the thread has
// ended, calls `whenDone` on the owner's thread. Direct mode runs both on the calling
// thread at once, for tests and for the command-line tool.
class DialogueRunner {
public:
    enum class Mode { Thread, Direct };

    DialogueRunner(QObject* owner, Mode mode) : owner_(owner), mode_(mode) {}
    // Only when the program ends with a run still going: waits for the thread, serving the
    // calls it makes to the owner's thread meanwhile. The dialogue must have been stopped.
    ~DialogueRunner();
    DialogueRunner(const DialogueRunner&) = delete;
    DialogueRunner& operator=(const DialogueRunner&) = delete;

    void SetMode(Mode mode) { mode_ = mode; }
    void Start(std::function<void()> dialogue, std::function<void()> whenDone);

private:
    QObject* owner_;
    Mode mode_;
    QPointer<QThread> thread_;
};

}  // namespace kiv
