#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kiv {

// The activity window's task rows and log as the transfer runs see them. Every call runs on
// the UI thread; workers reach it only through their run's narrow interface.
class TaskRows {
public:
    virtual ~TaskRows() = default;

    // A new row with status "Starting..."; returns its slot index (slots are not reused).
    virtual int AddTask(const QString& caption) = 0;
    // What stopping the row does: tell its owner to end (must return at once, never wait).
    virtual void SetOwner(int index, std::function<void()> stop) = 0;
    virtual void UpdateTask(int index, const QString& caption, int percent, const QString& status) = 0;
    // False for an empty slot or a stopped task; workers poll it to notice a stop.
    virtual bool IsRunning(int index) const = 0;
    virtual void FinishTask(int index) = 0;

    // A run's log lines, handed over in one piece; the log keeps its last 1000 lines.
    virtual void AppendRunLog(const QStringList& lines) = 0;

    // Flags of the current run, read when its last task has finished.
    virtual void NoteNewMail(bool sound, bool alert) = 0;
    virtual void NoteErrors() = 0;
    virtual void NoteRisky(bool risky) = 0;  // each ending check overwrites it
};

}  // namespace kiv
