/*
 * Coordinates check and send runs for the main window. Checks go through the TaskList: its changed
 * signal feeds the status and the progress bar. Its runEnded signal leads to RunEnded, which goes
 * offline, reports the result, may send the queue or close, launches the virus scanner and
 * announces new mail. checking_, sending_ and the immediateSends_ count together decide when the
 * busy look clears, the timer restarts and the line is hung up, so each ending path checks the
 * others first. Dial-up happens before runs, and only what this object dialled is hung up.
 */
#include "app/mail_runs.h"

#include "app/settings.h"
#include "common/paths.h"
#include "platform/dial_up.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>

namespace kiv {
namespace {

constexpr int kMinute = 60000;  // ms

using Tray = RunWindow::TrayAnimation;

}  // namespace

MailRuns::MailRuns(RunWindow& window, Settings& settings, const DateTimeText& dateText, QString dataRoot,
                   MailRunLinks links, std::unique_ptr<DialUpService> dialUp, QObject* parent)
    : QObject(parent),
      window_(window),
      settings_(settings),
      dataRoot_(std::move(dataRoot)),
      links_(std::move(links)),
      dialUp_(std::move(dialUp)),
      log_(dateText),
      tasks_(log_, links_.startCheck)
{
    connect(&tasks_, &TaskList::changed, this, &MailRuns::ShowTasks);
    // A user's stop cancels any pending quit-when-done.
    connect(&tasks_, &TaskList::stoppedByUser, this, [this] { links_.cancelQuitWhenDone(); });
    connect(&tasks_, &TaskList::runEnded, this, &MailRuns::RunEnded);
    connect(&checkTimer_, &QTimer::timeout, this, &MailRuns::AutoCheckTick);
}

MailRuns::~MailRuns() = default;

bool MailRuns::CheckMail(const QStringList& accounts, CheckMode mode)
{
    // Automatic checks leave new-mail tags from earlier runs in place.
    if (mode != CheckMode::Automatic)
        window_.ClearNewMailTags();
    const QList<AccountMark> all = links_.accounts();
    QStringList names = accounts;
    // An explicit list is used as given, marked or not; an empty list means every marked account.
    if (names.isEmpty()) {
        for (const AccountMark& account : all) {
            if (account.checkMail)
                names << account.name;
        }
    }
    // With no accounts at all, the user and program modes are both told. The none-marked hint
    // below is shown only for a user check.
    if (all.isEmpty()) {
        if (mode != CheckMode::Automatic)
            window_.ShowHint(QStringLiteral("No accounts have been setup"));
        return false;
    }
    if (names.isEmpty()) {
        if (mode == CheckMode::User)
            window_.ShowHint(QStringLiteral("No account marked to check\r - press F3 to change"));
        return false;
    }
    checking_ = true;
    tasks_.ClearFlags();
    // Only a check of all marked accounts can send afterwards; an explicit account list never
    // does.
    sendAfterCheck_ = accounts.isEmpty() && settings_.mail.sendOnCheck;
    GoOnline();
    window_.SetTrayAnimation(Tray::CheckMail);
    DialUp();
    // One account gives "Checking mail for Work..."; three give "Checking mail for 3 accounts...".
    SetStatus(names.size() == 1 ? QStringLiteral("Checking mail for ") + names.front() + QStringLiteral("...")
                                : QStringLiteral("Checking mail for %1 accounts...").arg(names.size()));
    tasks_.SetCheckLimits(settings_.program.threadLimit, settings_.program.threadDelay);
    tasks_.StartChecks(names);
    return true;
}

bool MailRuns::SendQueued(bool automatic)
{
    if (sending_)
        return false;
    // Cleared so that the end of a check still running does not start a second send.
    sendAfterCheck_ = false;
    checkTimer_.stop();
    DialUp();
    sending_ = links_.startSend(automatic);
    if (sending_) {
        window_.SetBusyLook(true);
    } else if (!checking_) {
        HangUp(false);
        ApplyCheckTimer();
    }
    return sending_;
}

void MailRuns::SendRunEnded()
{
    if (!sending_)
        return;
    sending_ = false;
    if (checking_)
        return;  // the check's end restores the window and closes when asked
    // The busy look stays while a composer's immediate sends still run.
    if (immediateSends_ == 0)
        window_.SetBusyLook(false);
    ApplyCheckTimer();
    // Hanging up and closing wait until no check tasks remain.
    if (!tasks_.HasTasks()) {
        HangUp(false);
        links_.closeWhenAsked();
    }
}

void MailRuns::StopAll()
{
    // The flag is set only for the duration of tasks_.StopAll(). A run end reported during that
    // call makes SendOrClose skip the send.
    stoppingAll_ = true;
    tasks_.StopAll();
    stoppingAll_ = false;
    // Passing true hangs up even when auto hang-up is off.
    HangUp(true);
}

bool MailRuns::online() const
{
    return settings_.program.onLine;
}

void MailRuns::SetOnline(bool online)
{
    settings_.program.onLine = online;
}

void MailRuns::ToggleOnline()
{
    SetOnline(!online());
}

void MailRuns::ApplyCheckTimer()
{
    const int minutes = settings_.mail.autoCheckTime;
    if (!settings_.mail.autoCheck || minutes <= 0 || checking_ || sending_) {
        checkTimer_.stop();
        return;
    }
    // Minutes are capped at INT_MAX / 60000 = 35791 so the product fits an int; 10 minutes gives
    // 600000 ms.
    checkTimer_.start(std::min(minutes, INT_MAX / kMinute) * kMinute);
}

bool MailRuns::AutoCheckTick()
{
    if (!online() || checking_)
        return false;
    return CheckMail({}, CheckMode::Automatic);
}

void MailRuns::ImmediateSendStarted()
{
    ++immediateSends_;
    DialUp();
    window_.SetBusyLook(true);
    window_.SetTrayAnimation(RunWindow::TrayAnimation::SendMail);
}

void MailRuns::ImmediateSendEnded(bool failed)
{
    // Clamped at zero, so an end without a matching start cannot drive the count negative.
    immediateSends_ = std::max(0, immediateSends_ - 1);
    if (immediateSends_ == 0 && !checking_ && !sending_) {
        window_.SetBusyLook(false);
        window_.SetTrayAnimation(RunWindow::TrayAnimation::None);
        if (!tasks_.HasTasks())
            HangUp(false);
    }
    if (failed) {
        window_.ShowLogPage();
        if (settings_.program.errorsToFront)
            window_.ShowActivityWindow(true);
    }
}

void MailRuns::GoOnline()
{
    checkTimer_.stop();
    window_.SetBusyLook(true);
    window_.SetRunProgress(0, true);
    // The activity window's visibility is remembered here so GoOffline can restore it.
    logWindowWasVisible_ = window_.ActivityWindowVisible();
    if (settings_.program.errorsWhileOnline)
        window_.ShowActivityWindow(true);
}

void MailRuns::GoOffline()
{
    // While tasks remain this returns at once, leaving checking_ true.
    if (tasks_.HasTasks())
        return;
    checking_ = false;
    if (!sending_ && immediateSends_ == 0)
        window_.SetBusyLook(false);
    window_.SetRunProgress(0, false);
    ApplyCheckTimer();
    if (settings_.program.errorsWhileOnline)
        window_.ShowActivityWindow(logWindowWasVisible_);
}

// Dials the configured entry before a run, unless it is connected already (by this program
// or another one). Dialling errors are swallowed: the run then fails on the network.
void MailRuns::DialUp()
{
    const QString entry = settings_.mail.ras;
    // Nothing is dialled when auto-dial is off, this object already dialled, the service is
    // unavailable, no entry is set, or the entry is already connected.
    if (!settings_.mail.autoDial || dialledByUs_ || !dialUp_->Available() || entry.isEmpty()
        || dialUp_->ActiveConnections().contains(entry))
        return;
    // The status shown before dialling is restored afterwards; statusText_ tracks it through
    // SetStatus.
    const QString before = statusText_;
    SetStatus(QStringLiteral("Dialing service provider..."));
    try {
        dialUp_->Dial(entry, settings_.mail.dialUpPass);
    } catch (...) {
    }
    // dialledByUs_ is set even when Dial threw, so a later HangUp still acts on this entry.
    dialledByUs_ = true;
    dialledEntry_ = entry;
    SetStatus(before);
}

// Hangs up only a connection this program dialled.
void MailRuns::HangUp(bool evenWithoutAutoHangup)
{
    if (!dialledByUs_ || !(settings_.mail.autoHangup || evenWithoutAutoHangup) || !dialUp_->Available())
        return;
    const QString before = statusText_;
    SetStatus(QStringLiteral("Disconnecting modem..."));
    // The flag is cleared before HangUp is called, so a throwing HangUp still leaves it cleared.
    dialledByUs_ = false;
    try {
        dialUp_->HangUp(dialledEntry_);
    } catch (...) {
    }
    SetStatus(before);
}

void MailRuns::SetStatus(const QString& text)
{
    statusText_ = text;
    window_.SetStatusText(text);
}

void MailRuns::ShowTasks()
{
    const QList<TaskRow> rows = tasks_.Rows();
    // A task's own status is shown only when exactly one task row exists.
    window_.SetTaskStatus(rows.size() == 1 ? rows.front().status : QString());
    window_.SetRunProgress(tasks_.OverallProgress(), true);
}

void MailRuns::RunEnded(const RunFlags& flags)
{
    GoOffline();
    SetStatus(flags.newMail ? QStringLiteral("You have new mail.") : QStringLiteral("No new mail."));
    // The error status replaces the new-mail status set just above.
    if (flags.errors) {
        window_.ShowLogPage();
        SetStatus(QStringLiteral("Error occurred, check the error log."));
        if (settings_.program.errorsToFront)
            window_.ShowActivityWindow(true);
    }
    SendOrClose();
    if (flags.risky)
        StartVirusScanner();
    AnnounceNewMail(flags);
}

// After a check that asked for it, or with the command line's send-on-start pending, the
// queued mail goes out; otherwise the line is hung up and the program closes when asked.
// A send run still going does both at its own end.
void MailRuns::SendOrClose()
{
    // takeSendOnStart is called on every run end, so a pending send-on-start is consumed even
    // during StopAll.
    const bool sendOnStart = links_.takeSendOnStart();
    const bool sendNow = !stoppingAll_ && (sendAfterCheck_ || sendOnStart);
    if (sendNow && SendQueued(true))
        return;
    if (sending_)
        return;
    HangUp(false);
    links_.closeWhenAsked();
}

void MailRuns::StartVirusScanner()
{
    const QString scanner = settings_.program.virusScanner.trimmed();
    if (!settings_.program.virusScan || scanner.isEmpty())
        return;
    // A scanner given with a folder is found below the data root; a bare name on the PATH.
    const QString inRoot = ExpandPath(scanner, dataRoot_);
    // When the expanded path is not an existing file, the scanner text itself is launched. The
    // parameters are split by QProcess::splitCommand, so a quoted part stays one argument.
    const QString program = QFileInfo(inRoot).isFile() ? inRoot : scanner;
    links_.launch(program, QProcess::splitCommand(settings_.program.virusParam));
}

void MailRuns::AnnounceNewMail(const RunFlags& flags)
{
    // Without new mail the tray animation is stopped.
    if (!flags.newMail) {
        window_.SetTrayAnimation(Tray::None);
        return;
    }
    window_.SetTrayAnimation(Tray::NewMail);
    if (flags.sound)
        PlayNewMailSound();
    if (flags.alert)
        window_.ShowNewMailAlert();
}

// The user's sound file when chosen (nothing at all when it is missing), else the built-in one.
void MailRuns::PlayNewMailSound()
{
    if (!settings_.program.userSound) {
        window_.PlaySound(QString());
        return;
    }
    const QString file = ExpandPath(settings_.program.soundFile, dataRoot_);
    // A blank sound file, or one that is missing, plays nothing at all.
    if (!settings_.program.soundFile.trimmed().isEmpty() && QFileInfo(file).isFile())
        window_.PlaySound(file);
}

}  // namespace kiv
