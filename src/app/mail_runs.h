#pragma once

#include "transfer/activity_log.h"
#include "transfer/run_window.h"
#include "transfer/task_list.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace kiv {

class DateTimeText;
class DialUpService;
struct Settings;

// An account of accounts.ini as the check command sees it.
struct AccountMark {
    QString name;
    bool checkMail = true;
};

// Who asked for a check: the user, the automatic timer, or the program itself.
enum class CheckMode { User = 0, Automatic = 1, Program = 2 };

// What the mail runs take from the rest of the program.
struct MailRunLinks {
    std::function<QList<AccountMark>()> accounts;  // every account of accounts.ini, in file order
    TaskList::CheckStarter startCheck;             // the check worker for one account
    // Starts the queued send run; false when none was started (no Out mailbox, ...).
    std::function<bool(bool automatic)> startSend;
    // Starts a program with its arguments, without a shell and without waiting.
    std::function<bool(const QString& program, const QStringList& arguments)> launch =
        [](const QString& program, const QStringList& arguments) { return QProcess::startDetached(program, arguments); };
    // The command line's send-on-start: whether it is pending, clearing it.
    std::function<bool()> takeSendOnStart = [] { return false; };
    // Closes the program when it was asked to quit once its work is done.
    std::function<void()> closeWhenAsked = [] {};
    // A user's stop keeps the program open.
    std::function<void()> cancelQuitWhenDone = [] {};
};

// The mail runs on the main window: starting checks and the queued send, the online state
// with its automatic check timer, dial-up around the runs, and what happens when a run's last
// task has ended (offline look, the new-mail signals, the error display, the send after a
// check, the virus scanner, quitting when asked). Owns the activity log and the task list.
// Everything runs on the UI thread.
class MailRuns : public QObject {
    Q_OBJECT
public:
    // `settings` and `dateText` must outlive this object; relative paths in the settings
    // (sound file, virus scanner) are taken from `dataRoot`.
    MailRuns(RunWindow& window, Settings& settings, const DateTimeText& dateText, QString dataRoot,
             MailRunLinks links, std::unique_ptr<DialUpService> dialUp, QObject* parent = nullptr);
    ~MailRuns() override;

    ActivityLog& log() { return log_; }
    TaskList& tasks() { return tasks_; }

    // Checks the given accounts, or every account marked for checking when none are given.
    // False when nothing was started (no accounts, none marked); the user is told why.
    bool CheckMail(const QStringList& accounts, CheckMode mode);
    // Sends the queued mail; ignored (false) while a send run is going.
    bool SendQueued(bool automatic);
    // The queued send run has ended.
    void SendRunEnded();
    // Stops every task of the run; the end of the run starts no send and closes nothing.
    void StopAll();
    // A composer's immediate send: dial-up, the busy look and the sending animation while
    // it runs; at its end the line is hung up when nothing else runs, and after a failure the
    // log page shows (in front when ErrorsToFront).
    void ImmediateSendStarted();
    void ImmediateSendEnded(bool failed);

    // "Online Ope&ration": automatic checks run only while online. Kept in `OnLine`.
    bool online() const;
    void SetOnline(bool online);
    void ToggleOnline();
    // The automatic check timer follows `AutoCheck` and `AutoCheckTime` (after a change of
    // settings); it stays stopped while a check or a queued send runs.
    void ApplyCheckTimer();
    const QTimer& checkTimer() const { return checkTimer_; }
    // One tick of the timer: a check of all marked accounts when online and none is running.
    // The command line's check at start-up comes here too. True when a check started.
    bool AutoCheckTick();

    bool checking() const { return checking_; }
    bool sending() const { return sending_; }

private:
    void GoOnline();
    void GoOffline();
    void DialUp();
    void HangUp(bool evenWithoutAutoHangup);
    void SetStatus(const QString& text);
    void ShowTasks();
    void RunEnded(const RunFlags& flags);
    void SendOrClose();
    void StartVirusScanner();
    void AnnounceNewMail(const RunFlags& flags);
    void PlayNewMailSound();

    RunWindow& window_;
    Settings& settings_;
    QString dataRoot_;
    MailRunLinks links_;
    std::unique_ptr<DialUpService> dialUp_;
    ActivityLog log_;
    TaskList tasks_;
    QTimer checkTimer_;
    QString statusText_;
    QString dialledEntry_;
    bool checking_ = false;
    bool sending_ = false;
    int immediateSends_ = 0;
    bool sendAfterCheck_ = false;
    bool stoppingAll_ = false;
    bool dialledByUs_ = false;
    bool logWindowWasVisible_ = false;
};

}  // namespace kiv
