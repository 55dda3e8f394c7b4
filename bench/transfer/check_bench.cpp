// The mail check against fetchmail, the UI thread's stalls during it, and the peak memory of
// one big message:
//   check_bench generate DIR COUNT          writes COUNT mixed messages (DIR/NNNNNN.eml)
//   check_bench bigmessage FILE MEGABYTES   writes one message of about that size
//   check_bench warm HOST:PORT PASSWORD CAFILE USER...      logs in once (server indexes)
//   check_bench check HOST:PORT PASSWORD CAFILE HOME USER...
//       checks every user as an account (TLS on connect, ThreadLimit 3 as the task list
//       starts them) and prints "messages seconds longest_stall_ms"
//   check_bench big HOST:PORT PASSWORD CAFILE HOME USER
//       checks one account holding one big message and prints "bytes peak_growth_bytes"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <sys/resource.h>

#include "../mime/corpus_generator.h"
#include "net/errors.h"
#include "net/pop_client.h"
#include "store/mail_store.h"
#include "transfer/check_runner.h"
#include "transfer/task_rows.h"

namespace {

using namespace kiv;

// Matches the task list's ThreadLimit, so at most three accounts are checked at once.
constexpr int kThreadLimit = 3;
// Watchdog period. Any time a tick arrives past this period counts as a stall of the UI thread.
constexpr int kWatchdogMs = 5;

// The task list as far as the check needs it: ThreadLimit workers at a time, the next one
// started when one ends.
class BenchRows : public TaskRows {
public:
    // Set by RunCheck to start the runner for an account name on the task row given.
    std::function<void(const QString&, int)> start;
    // Account names not yet started, in the order the users were given.
    std::deque<QString> queue;
    // Accounts running now. RunCheck waits until finished reaches the user count.
    int active = 0;
    int finished = 0;
    bool errors = false;
    QStringList log;

    // Called once by RunCheck and again from each FinishTask, so a new account starts as soon as a
    // slot frees. The name leaves the queue and active rises before start runs, so a nested call
    // cannot start the same account twice.
    void StartNext() {
        while (active < kThreadLimit && !queue.empty()) {
            const QString name = queue.front();
            queue.pop_front();
            ++active;
            start(name, AddTask(QStringLiteral("Checking mail for ") + name));
        }
    }
    // Rows are numbered 0, 1, 2 and so on, one for each account started.
    int AddTask(const QString&) override { return rows_++; }
    void SetOwner(int, std::function<void()>) override {}
    void UpdateTask(int, const QString&, int, const QString&) override {}
    // No task is ever reported as stopped, so the runner never sees a cancel.
    bool IsRunning(int) const override { return true; }
    void FinishTask(int) override {
        --active;
        ++finished;
        StartNext();
    }
    void AppendRunLog(const QStringList& lines) override { log += lines; }
    void NoteNewMail(bool, bool) override {}
    // Only sets a flag. RunCheck prints the collected log when it is set.
    void NoteErrors() override { errors = true; }
    void NoteRisky(bool) override {}

private:
    int rows_ = 0;
};

// The name, which also serves as the mailbox name, is the part of the user before the first '@'.
// Every account uses TLS on connect with the given CA file.
Account BenchAccount(const QString& server, const QString& user, const QString& password, const QString& caFile) {
    Account account;
    account.name = user.section(QLatin1Char('@'), 0, 0);
    account.mailbox = account.name;
    account.popServer = server;
    account.popUser = user;
    account.popPass = password;
    account.popSecurity = Security::Tls;
    account.caFile = caFile;
    return account;
}

struct CheckResult {
    qint64 messages = 0;
    double seconds = 0;
    qint64 longestStallMs = 0;
};

// Runs a whole check of the users' accounts with the program's runner, with a watchdog timer
// on this (the UI) thread.
CheckResult RunCheck(const QStringList& args, const QStringList& users) {
    // After the command is stripped, args holds 1 HOST:PORT, 2 PASSWORD, 3 CAFILE and 4 HOME.
    const QString home = args[4];
    QDir().mkpath(home + QStringLiteral("/mail"));
    QDir().mkpath(home + QStringLiteral("/attach"));
    StoreSettings storeSettings;
    storeSettings.mailFolder = home + QStringLiteral("/mail");
    MailStore store(storeSettings);
    CheckRunnerSettings settings;
    settings.losPath = home + QStringLiteral("/lmos.dat");
    settings.attachments.folder = home + QStringLiteral("/attach");
    BenchRows rows;
    // Rebuilds each full user from its name plus the domain of the first user, so every account is
    // given that domain.
    CheckRunner runner(store, rows, [&](const QString& name) -> std::optional<Account> {
        return BenchAccount(args[1], name + QLatin1Char('@') + users.first().section(QLatin1Char('@'), 1),
                            args[2], args[3]);
    }, settings);
    rows.start = [&runner](const QString& name, int row) { runner.Start(name, row, 0); };
    for (const QString& user : users) {
        rows.queue.push_back(user.section(QLatin1Char('@'), 0, 0));
    }

    CheckResult result;
    QElapsedTimer sinceTick;
    QTimer watchdog;
    watchdog.setTimerType(Qt::PreciseTimer);
    // Each tick records the time since the previous tick, less the period. A tick that arrives 25
    // ms late behind a busy UI thread records a 20 ms stall.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        result.longestStallMs = std::max(result.longestStallMs, sinceTick.restart() - kWatchdogMs);
    });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    watchdog.start(kWatchdogMs);
    rows.StartNext();
    // Blocks until events arrive. The loop ends once every user's task has finished.
    while (rows.finished < users.size()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The clock is read before the mailboxes are counted, so the counting is not timed.
    result.seconds = clock.nsecsElapsed() / 1e9;
    watchdog.stop();
    if (rows.errors) {
        std::fprintf(stderr, "%s\n", qPrintable(rows.log.join(QLatin1Char('\n'))));
    }
    // Messages are counted by opening each account's mailbox. A mailbox that does not open adds
    // nothing.
    for (const QString& user : users) {
        if (store.Open(user.section(QLatin1Char('@'), 0, 0), false)) {
            result.messages += store.entries().size();
        }
    }
    store.Close();
    return result;
}

// Reads VmRSS, which is given in kB: "VmRSS: 12345 kB" becomes 12641280 bytes. Returns 0 when the
// file cannot be read or has no such line.
qint64 ResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return 0;
}

// Generates a corpus, then fills up to count by copying its files in turn. For example, with 3
// files and a count of 7, files 0, 1, 2, 0 are copied to 000003..000006. Files sorted past count
// are removed. Only one of the two loops runs on any call.
int Generate(const QStringList& args) {
    const QString dir = args[2];
    const int count = args[3].toInt();
    QDir().mkpath(dir);
    // The corpus averages well under 200 kB a message; the surplus is removed.
    bench::GenerateCorpus(dir, std::max<qint64>(1, count / 5));
    QStringList files = QDir(dir).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    for (int i = static_cast<int>(files.size()); i < count; ++i) {
        QFile::copy(dir + QLatin1Char('/') + files[i % files.size()], dir + QStringLiteral("/%1.eml").arg(i, 6, 10, QLatin1Char('0')));
    }
    for (qsizetype i = count; i < files.size(); ++i) {
        QFile::remove(dir + QLatin1Char('/') + files[i]);
    }
    return 0;
}

// Writes the base64 body to a side file, then wraps it in multipart headers and copies it in 1 MiB
// pieces with line ends made CRLF. The second replace undoes the doubling of lines that already
// ended in CRLF. The side file is removed at the end.
int BigMessage(const QStringList& args) {
    const QString path = args[2];
    bench::GenerateBase64(path + QStringLiteral(".b64"), args[3].toLongLong());
    QFile body(path + QStringLiteral(".b64"));
    QFile out(path);
    if (!body.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        return 1;
    }
    out.write("From: Ann <ann@example.test>\r\nTo: bob@example.test\r\nSubject: big\r\n"
              "Date: Sun, 13 Dec 2026 12:00:00 +0000\r\nMIME-Version: 1.0\r\n"
              "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
              "The file.\r\n--b\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
              "Content-Transfer-Encoding: base64\r\n\r\n");
    while (!body.atEnd()) {
        out.write(body.read(1 << 20).replace("\n", "\r\n").replace("\r\r\n", "\r\n"));
    }
    out.write("\r\n--b--\r\n");
    body.remove();
    return 0;
}

// Logs each user in once and, if the mailbox has messages, fetches sizes and unique IDs, so the
// server's first-login work falls outside the timed check.
int Warm(const QStringList& args) {
    for (const QString& user : args.mid(4)) {
        TmsPOPClient pop;
        pop.SetHost(args[1]);
        pop.SetSecurity(Security::Tls);
        pop.SetTls({args[3], QString()});
        pop.SetUserName(user);
        pop.SetPassword(args[2]);
        pop.Login();
        if (pop.MessageCount() > 0) {
            pop.GetMessageSize();
            pop.GetUniqueId();
        }
        pop.Quit();
    }
    return 0;
}

int Check(const QStringList& args) {
    const CheckResult result = RunCheck(args, args.mid(5));
    std::printf("%lld %.3f %lld\n", static_cast<long long>(result.messages), result.seconds,
                static_cast<long long>(result.longestStallMs));
    return 0;
}

// Peak growth is the process's peak resident size (ru_maxrss, in kB) less the resident bytes
// before the check. Only the first user is checked.
int Big(const QStringList& args) {
    const qint64 before = ResidentBytes();
    const CheckResult result = RunCheck(args, args.mid(5, 1));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld %lld\n", static_cast<long long>(result.messages),
                static_cast<long long>(usage.ru_maxrss * 1024 - before));
    return 0;
}

}  // namespace

// Argument counts include the program name. Every command except generate and bigmessage receives
// the list with the program name dropped. Network errors thrown as EmsException end with status 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    try {
        if (command == QLatin1String("generate") && args.size() == 4) {
            return Generate(args);
        }
        if (command == QLatin1String("bigmessage") && args.size() == 4) {
            return BigMessage(args);
        }
        if (command == QLatin1String("warm") && args.size() >= 6) {
            return Warm(args.mid(1));
        }
        if (command == QLatin1String("check") && args.size() >= 7) {
            return Check(args.mid(1));
        }
        if (command == QLatin1String("big") && args.size() == 7) {
            return Big(args.mid(1));
        }
    } catch (const EmsException& error) {
        std::fprintf(stderr, "check_bench: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: check_bench generate|bigmessage|warm|check|big ...\n");
    return 2;
}
