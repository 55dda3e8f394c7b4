/*
 * Records what a run does with its task rows in public fields, so a test can check captions,
 * statuses, log lines and flags afterwards. AddTask adds a row that starts running and returns its
 * index, and SetOwner keeps that row's stop callback for Stop to call.
 */
#pragma once

#include <QMap>
#include <QStringList>

#include "transfer/task_rows.h"

namespace kiv::test {

// Task rows that record what the runs did with them.
class FakeTaskRows : public TaskRows {
public:
    int AddTask(const QString& caption) override {
        captions.append(caption);
        running.append(true);
        return static_cast<int>(captions.size()) - 1;
    }
    void SetOwner(int index, std::function<void()> stop) override { owners[index] = std::move(stop); }
    void UpdateTask(int index, const QString& caption, int, const QString& status) override {
        captions[index] = caption;
        statuses.append(status);
    }
    // QList::value gives false for an index that was never added.
    bool IsRunning(int index) const override { return running.value(index); }
    void FinishTask(int index) override {
        running[index] = false;
        ++finished;
    }
    void AppendRunLog(const QStringList& lines) override { log += lines; }
    void NoteNewMail(bool, bool) override { ++newMail; }
    void NoteErrors() override { errors = true; }
    void NoteRisky(bool value) override { risky = value; }

    // The activity window's Stop: the row turns inactive and its owner is told.
    void Stop(int index) {
        running[index] = false;
        owners[index]();
    }

    QStringList captions;
    QList<bool> running;
    QMap<int, std::function<void()>> owners;
    QStringList statuses;
    int finished = 0;
    QStringList log;
    int newMail = 0;
    bool errors = false;
    bool risky = false;
};

}  // namespace kiv::test
