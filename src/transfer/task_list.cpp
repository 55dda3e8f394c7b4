/*
 * Keeps the tasks of the current run in slots whose index AddTask returns; live_ lists the filled
 * ones. A task is added, updated and then finished by FinishTask, which empties its slot; once
 * live_ is empty, EndRun clears everything and emits runEnded with the run's flags. Account checks
 * wait in waiting_ and start within ThreadLimit, and each finished check starts more. Overall
 * progress counts finished tasks at 100 alongside live percents and never goes down.
 */
#include "transfer/task_list.h"

#include "transfer/activity_log.h"

#include <algorithm>
#include <cmath>

namespace kiv {
namespace {

constexpr int kFullPercent = 100;

}  // namespace

TaskList::TaskList(ActivityLog& log, CheckStarter startCheck, QObject* parent)
    : QObject(parent), log_(log), startCheck_(std::move(startCheck))
{
}

TaskList::Task* TaskList::Slot(int index)
{
    // A finished slot reads as absent, so later calls for a finished task are ignored.
    if (index < 0 || index >= slots_.size() || !slots_[index].filled)
        return nullptr;
    return &slots_[index];
}

const TaskList::Task* TaskList::Slot(int index) const
{
    return const_cast<TaskList*>(this)->Slot(index);
}

int TaskList::AddTask(const QString& caption)
{
    // The first task of a run resets the counters, the shown progress and the flags, and bumps
    // runNumber_.
    if (!runInProgress_) {
        finishedTotal_ = finishedCount_ = shownProgress_ = 0;
        flags_ = {};
        ++runNumber_;
    }
    runInProgress_ = true;
    Task task;
    task.filled = task.running = true;
    task.caption = caption;
    task.status = QStringLiteral("Starting...");
    slots_.append(std::move(task));
    // Slots are not reused within a run, so the returned index stays valid until EndRun clears
    // them.
    live_.append(int(slots_.size()) - 1);
    Refresh();
    return live_.last();
}

void TaskList::SetOwner(int index, std::function<void()> stop)
{
    if (Task* task = Slot(index))
        task->stop = std::move(stop);
}

void TaskList::UpdateTask(int index, const QString& caption, int percent, const QString& status)
{
    Task* task = Slot(index);
    if (!task)
        return;
    task->caption = caption;
    task->percent = std::clamp(percent, 0, kFullPercent);
    task->status = status;
    Refresh();
}

bool TaskList::IsRunning(int index) const
{
    const Task* task = Slot(index);
    return task && task->running;
}

void TaskList::FinishTask(int index)
{
    Task* task = Slot(index);
    if (!task)
        return;
    const bool check = task->check;
    // A finished task counts 100 whatever percent it last showed.
    finishedTotal_ += kFullPercent;
    ++finishedCount_;
    *task = Task();
    live_.removeOne(index);
    // A finished check frees room, so waiting checks get their turn.
    if (check && !waiting_.isEmpty())
        StartWaitingChecks();
    Refresh();
    // A check started just now may have finished at once and ended the run already.
    if (runInProgress_ && live_.isEmpty())
        EndRun();
}

void TaskList::EndRun()
{
    slots_.clear();
    live_.clear();
    runInProgress_ = false;
    finishedTotal_ = finishedCount_ = 0;
    const RunFlags flags = flags_;
    Q_EMIT runEnded(flags);
}

void TaskList::AppendRunLog(const QStringList& lines)
{
    log_.AppendRunLog(lines);
}

void TaskList::NoteNewMail(bool sound, bool alert)
{
    flags_.newMail = true;
    // Sound and alert accumulate over the run; risky, below, is overwritten by each call.
    flags_.sound = flags_.sound || sound;
    flags_.alert = flags_.alert || alert;
}

void TaskList::NoteErrors()
{
    flags_.errors = true;
}

void TaskList::NoteRisky(bool risky)
{
    flags_.risky = risky;
}

void TaskList::ClearFlags()
{
    flags_.errors = flags_.sound = flags_.alert = flags_.risky = false;
}

void TaskList::SetCheckLimits(int threadLimit, int threadDelaySeconds)
{
    threadLimit_ = threadLimit;
    // A negative delay becomes 0.
    threadDelay_ = std::max(0, threadDelaySeconds);
}

void TaskList::StartChecks(const QStringList& accounts)
{
    waiting_ = accounts;
    if (!waiting_.isEmpty())
        StartWaitingChecks();
}

// Starts at least one waiting check, and more while the slots of the run (finished ones
// included) leave room under the limit. The checks started together start their work
// ThreadDelay seconds apart.
void TaskList::StartWaitingChecks()
{
    // Every slot of the run counts, finished ones too. Example: limit 3 with 1 slot used gives 2
    // checks started, delayed by 0 and ThreadDelay seconds; with no room left, one check still
    // starts.
    const qsizetype allowance = threadLimit_ - slots_.size();
    for (int k = 0; !waiting_.isEmpty(); ++k) {
        const QString account = waiting_.takeFirst();
        const int row = AddTask(QStringLiteral("Checking mail for ") + account);
        // The check mark is set after AddTask, so FinishTask knows to start waiting checks.
        slots_[row].check = true;
        startCheck_(account, row, k * threadDelay_);
        if (k + 1 >= allowance)
            break;
    }
}

void TaskList::StopTask(int row)
{
    // row is a position in the grid, that is in live_, not a slot index.
    if (row < 0 || row >= live_.size())
        return;
    Q_EMIT stoppedByUser();
    StopSlot(live_[row]);
}

void TaskList::StopAll()
{
    Q_EMIT stoppedByUser();
    waiting_.clear();
    // The run may end, and a new one begin, while the owners are being told.
    const quint64 run = runNumber_;
    const QList<int> live = live_;
    for (int index : live) {
        if (run != runNumber_)
            break;
        StopSlot(index);
    }
}

void TaskList::StopSlot(int index)
{
    Task* task = Slot(index);
    if (!task)
        return;
    task->status = QStringLiteral("Stopping...");
    task->running = false;
    // The function is copied first, so it stays alive even if its call finishes the task and
    // resets the slot.
    if (const std::function<void()> stop = task->stop)
        stop();
    // The task finishes here at once; the owner's own FinishTask later finds an empty slot and
    // does nothing.
    FinishTask(index);
}

QList<TaskRow> TaskList::Rows() const
{
    QList<TaskRow> rows;
    for (int index : live_) {
        const Task& task = slots_[index];
        rows.append({task.caption, task.percent, task.status});
    }
    return rows;
}

void TaskList::Refresh()
{
    // Example: one finished task (100) plus live tasks at 50 and 0 gives 150 / 3 = 50.
    qint64 sum = finishedTotal_;
    for (int index : live_)
        sum += slots_[index].percent;
    const qint64 count = finishedCount_ + live_.size();
    if (count > 0) {
        const int overall = int(std::lround(double(sum) / count));
        // The lower bound is the shown value, so the progress never moves backward within a run.
        shownProgress_ = std::clamp(overall, shownProgress_, kFullPercent);
    }
    Q_EMIT changed();
}

}  // namespace kiv
