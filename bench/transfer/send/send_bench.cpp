// Drives the queued send run for bench/transfer/send/run:
//   send_bench queue MAILFOLDER EMLDIR TO SMTP    queues DIR's messages in Out, addressed to TO, with
//                                                 the private headers the composer writes
//   send_bench send MAILFOLDER SMTP USER PASSWORD CAFILE
//                                                 sends Out as the program does (prepare, send on a
//                                                 worker over STARTTLS with authentication, file
//                                                 into Sent, compress Out) and prints
//                                                 "messages bytes seconds"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

#include "store/mail_store.h"
#include "store/mailbox_file.h"
#include "transfer/queued_send_run.h"
#include "transfer/run_window.h"
#include "transfer/task_rows.h"

namespace {

using namespace kiv;

// Task rows that show nothing. They keep only the run log, which Send prints on failure.
class QuietRows : public TaskRows {
public:
    int AddTask(const QString&) override { return 0; }
    void SetOwner(int, std::function<void()>) override {}
    void UpdateTask(int, const QString&, int, const QString&) override {}
    bool IsRunning(int) const override { return true; }
    void FinishTask(int) override {}
    void AppendRunLog(const QStringList& lines) override { log += lines; }
    void NoteNewMail(bool, bool) override {}
    void NoteErrors() override {}
    void NoteRisky(bool) override {}
    QStringList log;
};

// A window with no visible effects, so the queued send can run with no UI. The activity window
// reports as hidden.
class QuietWindow : public RunWindow {
public:
    void SetBusyLook(bool) override {}
    void SetStatusText(const QString&) override {}
    void SetRunProgress(int, bool) override {}
    void SetTaskStatus(const QString&) override {}
    bool ActivityWindowVisible() const override { return false; }
    void ShowActivityWindow(bool) override {}
    void ShowLogPage() override {}
    void ShowHint(const QString&) override {}
    void SetTrayAnimation(TrayAnimation) override {}
    void PlaySound(const QString&) override {}
    void ShowNewMailAlert() override {}
    void ClearNewMailTags() override {}
    void CloseMainWindow() override {}
};

StoreSettings InFolder(const QString& folder)
{
    StoreSettings settings;
    settings.mailFolder = folder;
    return settings;
}

// The arguments are 0 MAILFOLDER, 1 EMLDIR, 2 TO and 3 SMTP. Files are read in name order, and
// each one is stored in Out. Returns 1 at the first file that cannot be read or stored.
int Queue(const QStringList& args)
{
    MailStore store(InFolder(args.value(0)));
    const QDir source(args.value(1));
    const QByteArray to = "To: " + args.value(2).toUtf8() + "\r\n";
    const QByteArray privateLines = "Status: RQ\r\nX-Account: Bench\r\nX-SMTP: " + args.value(3).toUtf8() + "\r\n";
    // (?m) makes ^ match at the start of every line, so every matching To: line is replaced, in
    // the body too. A message with no To: line gets none of the private headers.
    static const QRegularExpression toLine(QStringLiteral("(?m)^To: [^\\r\\n]*\\r\\n"));
    int count = 0;
    for (const QString& name : source.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(source.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        // Latin-1 maps each byte to one character and back, so the file's bytes survive the round
        // trip unchanged.
        QString text = QString::fromLatin1(file.readAll());
        text.replace(toLine, QString::fromLatin1(to + privateLines));
        if (!store.StoreMessage(text.toLatin1(), QStringLiteral("Out")).ok)
            return 1;
        ++count;
    }
    std::printf("%d\n", count);
    return 0;
}

// The arguments are 0 MAILFOLDER, 1 SMTP, 2 USER, 3 PASSWORD and 4 CAFILE. The user and password
// go into the account's POP fields.
int Send(const QStringList& args)
{
    Account account;
    account.name = QStringLiteral("Bench");
    account.smtp = args.value(1);
    account.smtpSecurity = Security::StartTls;
    account.smtpAuth = true;
    account.popUser = args.value(2);
    account.popPass = args.value(3);
    account.caFile = args.value(4);
    MailStore store(InFolder(args.value(0)));
    QuietRows rows;
    QuietWindow window;
    SendSettings settings;
    settings.timeOut = 60;
    QueuedSendRun run(store, rows, window, [&](const QString&) { return std::optional<Account>(account); },
                      [&] { return settings; });
    // Out's size is taken before the run, since the run compresses Out at its end.
    const qint64 bytes = QFile(args.value(0) + QStringLiteral("/out.mbx")).size();
    QElapsedTimer timer;
    timer.start();
    // The run's end quits the event loop, so exec below returns.
    QObject::connect(&run, &QueuedSendRun::ended, QCoreApplication::instance(), &QCoreApplication::quit);
    if (!run.Start(false))
        return 1;
    QCoreApplication::exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int sent = FindLastIndex(args.value(0) + QStringLiteral("/sent.mbx"));
    // The run counts as failed unless FindLastIndex on Out gives 0. On failure the log goes to
    // stderr.
    if (FindLastIndex(args.value(0) + QStringLiteral("/out.mbx")) != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(rows.log.join(u'\n')));
        return 1;
    }
    std::printf("%d %lld %.3f\n", sent, static_cast<long long>(bytes), seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QStringLiteral("queue") && args.size() == 5)
        return Queue(args.mid(1));
    if (command == QStringLiteral("send") && args.size() == 6)
        return Send(args.mid(1));
    std::fprintf(stderr, "usage: send_bench queue MAILFOLDER EMLDIR TO SMTP | send MAILFOLDER SMTP USER PASSWORD CAFILE\n");
    return 2;
}
