#pragma once

#include "store/mail_store.h"
#include "transfer/account.h"
#include "transfer/queued_send_run.h"
#include "transfer/run_window.h"
#include "transfer/task_rows.h"

#include <QByteArray>
#include <QEventLoop>
#include <QTimer>
#include <QList>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kiv::test {

class FakeConnection;

// The activity window's rows and log as a send run sees them; records every call.
class RecordingRows : public TaskRows {
public:
    int AddTask(const QString& caption) override;
    void SetOwner(int index, std::function<void()> stop) override;
    void UpdateTask(int index, const QString& caption, int percent, const QString& status) override;
    bool IsRunning(int index) const override;
    void FinishTask(int index) override;
    void AppendRunLog(const QStringList& lines) override { log += lines; }
    void NoteNewMail(bool, bool) override {}
    void NoteErrors() override {}
    void NoteRisky(bool) override {}

    void StopRow(int index);  // the row's Stop button

    QStringList captions;
    QMap<int, bool> running;
    QMap<int, std::function<void()>> owners;
    QStringList statuses;
    QStringList log;
    bool stopOnFirstUpdate = false;  // the user stops the row as soon as it shows
};

// The main window as a send run sees it; records what it was asked to show.
class RecordingWindow : public RunWindow {
public:
    void SetBusyLook(bool busy) override { busyLooks << busy; }
    void SetStatusText(const QString& text) override { statusTexts << text; }
    void SetRunProgress(int, bool) override {}
    void SetTaskStatus(const QString&) override {}
    bool ActivityWindowVisible() const override { return false; }
    void ShowActivityWindow(bool show) override { activityShown = show; }
    void ShowLogPage() override { logPageShown = true; }
    void ShowHint(const QString& text) override { hints << text; }
    void SetTrayAnimation(TrayAnimation) override {}
    void PlaySound(const QString&) override {}
    void ShowNewMailAlert() override {}
    void ClearNewMailTags() override {}
    void CloseMainWindow() override {}

    QList<bool> busyLooks;
    QStringList statusTexts;
    QStringList hints;
    bool activityShown = false;
    bool logPageShown = false;
};

// A stored message of the Out mailbox as the composer queues it.
struct QueuedMessage {
    QString subject;
    QString to;
    QString account;      // "X-Account:", left out when empty
    QString smtp;         // "X-SMTP:", left out when empty
    QByteArray extra;     // more header lines, each with CR LF
    QByteArray body = "Hello.\r\n";
    QByteArray Text(const QString& from) const;
};

// A mail folder with a store, the recording rows and window, and accounts by name.
class SendTest : public ::testing::Test {
protected:
    SendTest();

    void Queue(const QueuedMessage& message);
    // The stored messages of a mailbox, separator lines included; none without its file.
    QList<QByteArray> Messages(const QString& mailbox) const;
    QString Path(const QString& name) const { return folder.filePath(name); }
    QString AttachFolder() const { return folder.filePath(QStringLiteral("Attach")); }

    // A queued run over this folder that runs its dialogue on the calling thread.
    std::unique_ptr<QueuedSendRun> MakeRun();
    // Starts a run and waits for its end.
    void RunQueue(bool automatic = false);
    QString LogText() const { return rows.log.join(u'\n'); }

    // An account without authentication on a server given as "host:port".
    void AddAccount(const QString& name, const QString& server, const QString& email);

    QTemporaryDir folder;
    MailStore store;
    RecordingRows rows;
    RecordingWindow window;
    QMap<QString, Account> accounts;  // by lower-cased name
    SendSettings settings;
    OutgoingHooks hooks;
};

// Runs the event loop until `signal` of `sender` comes, at most `ms`; false when it did not.
template <typename Sender, typename Signal>
bool WaitForSignal(Sender* sender, Signal signal, int ms = 20000)
{
    QEventLoop loop;
    bool came = false;
    QObject::connect(sender, signal, &loop, [&] {
        came = true;
        loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return came;
}

// Serves one SMTP session as a plain server does: every message it accepts goes to
// `received`; RCPT lines holding an entry of `refuse` get a 550, and QUIT a 500 when `refuse`
// holds "QUIT". Ends with QUIT.
void ServeSmtp(FakeConnection& c, QList<QByteArray>* received, const QList<QByteArray>& refuse = {});

}  // namespace kiv::test
