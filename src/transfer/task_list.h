#pragma once

#include "transfer/task_rows.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace kiv {

class ActivityLog;

// What the tasks of a run reported, read when its last task has finished.
struct RunFlags {
    bool newMail = false;
    bool sound = false;  // an account that got new mail wants the new-mail sound
    bool alert = false;  // ... or the new-mail alert
    bool errors = false;
    bool risky = false;  // the last check to end saved an attachment with a listed extension
    bool operator==(const RunFlags&) const = default;
};

// One row of the activity window's grid.
struct TaskRow {
    QString caption;
    int percent = 0;
    QString status;
    bool operator==(const TaskRow&) const = default;
};

// The online tasks of the current run (checks, sends, the server view), the run's counters
// and flags, and the queue of account checks waiting for a free place. A finished task
// leaves its slot empty and slots are not reused; when the last task has finished the list
// is cleared and the run is over. Everything runs on the UI thread.
class TaskList : public QObject, public TaskRows {
    Q_OBJECT
public:
    // Starts the check of `account` on row `row` once `delaySeconds` have passed.
    using CheckStarter = std::function<void(const QString& account, int row, int delaySeconds)>;

    TaskList(ActivityLog& log, CheckStarter startCheck, QObject* parent = nullptr);

    // TaskRows
    int AddTask(const QString& caption) override;
    void SetOwner(int index, std::function<void()> stop) override;
    void UpdateTask(int index, const QString& caption, int percent, const QString& status) override;
    bool IsRunning(int index) const override;
    void FinishTask(int index) override;
    void AppendRunLog(const QStringList& lines) override;
    void NoteNewMail(bool sound, bool alert) override;
    void NoteErrors() override;
    void NoteRisky(bool risky) override;

    // How many checks may run at once (`ThreadLimit`) and the seconds between the starts of
    // the checks started together (`ThreadDelay`).
    void SetCheckLimits(int threadLimit, int threadDelaySeconds);
    // Replaces the waiting checks with `accounts` and starts as many as the limit allows,
    // at least one; each check that finishes starts the next waiting one.
    void StartChecks(const QStringList& accounts);

    // Stops the task shown in grid row `row` (0 is the first task), or every task; stopping
    // all drops the waiting checks first. The owners are told to stop and the tasks finish.
    void StopTask(int row);
    void StopAll();

    // Clears the errors, sound, alert and risky flags (a new check starts without them).
    void ClearFlags();

    QList<TaskRow> Rows() const;  // the tasks in slot order
    bool HasTasks() const { return !live_.isEmpty(); }
    bool RunInProgress() const { return runInProgress_; }
    // The run's overall percentage: finished tasks count 100 each; it only moves forward.
    int OverallProgress() const { return shownProgress_; }
    const RunFlags& flags() const { return flags_; }

Q_SIGNALS:
    void changed();        // rows, progress
    void stoppedByUser();  // before the stopped tasks finish
    void runEnded(kiv::RunFlags flags);

private:
    struct Task {
        bool filled = false;
        bool running = false;
        bool check = false;
        QString caption;
        QString status;
        int percent = 0;
        std::function<void()> stop;
    };

    Task* Slot(int index);
    const Task* Slot(int index) const;
    void StartWaitingChecks();
    void StopSlot(int index);
    void Refresh();
    void EndRun();

    ActivityLog& log_;
    CheckStarter startCheck_;
    int threadLimit_ = 3;
    int threadDelay_ = 0;
    QStringList waiting_;
    QList<Task> slots_;
    QList<int> live_;  // the filled slots, in order
    qint64 finishedTotal_ = 0;
    int finishedCount_ = 0;
    int shownProgress_ = 0;
    bool runInProgress_ = false;
    quint64 runNumber_ = 0;
    RunFlags flags_;
};

}  // namespace kiv

Q_DECLARE_METATYPE(kiv::RunFlags)
