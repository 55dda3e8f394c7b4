// The script engine on a loop of labels, string and integer arithmetic:
//   script_bench run N MODE       runs it and prints "lines seconds"
// MODE is how the run lets events in:
//   program    as the program runs: the engine's own interval, a host that processes
//              pending Qt events whenever it is asked
//   everyline  the same host asked after every line (Qt events processed every line)
//   idle       asked after every line, a host that does nothing (the call alone)
//   script_bench clock N          prints the seconds of N reads of the clock the engine reads
//                                 (every 16 lines) to decide whether events are due
#include "automation/script_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

namespace {

using namespace kiv;

// Seven lines run per iteration.
QStringList LoopScript(int iterations)
{
    return {
        QStringLiteral("set #n %1").arg(iterations),
        QStringLiteral("set #i 0"),
        QStringLiteral(":Loop"),
        QStringLiteral("inc #i"),
        QStringLiteral("set #x #i"),
        QStringLiteral("multiply #x 3"),
        QStringLiteral("set $t \"ab\""),
        QStringLiteral("addstrings $t #i"),
        QStringLiteral("charcount #len $t"),
        QStringLiteral("if #i < #n then Loop"),
        QStringLiteral("exit"),
    };
}

class BenchHost : public ScriptHost {
public:
    explicit BenchHost(bool processEvents) : processEvents_(processEvents) {}
    bool ProcessEvents() override
    {
        if (processEvents_)
            QCoreApplication::processEvents();
        return false;
    }
    void Progress(int, int) override {}
    void MessageBox(const QString&, bool) override {}
    std::optional<QString> InputBox(const QString&, const QStringList&, const QString&, int) override { return {}; }
    void CopyToClipboard(const QString&) override {}
    QString ClipboardText() override { return {}; }
    void Open(const QString&, const QStringList&, const QString&) override {}
    void RunAndWait(const QString&, const QStringList&, const QString&) override {}
    void Beep() override {}
    void PlaySound(const QString&) override {}
    void RefreshMailboxes() override {}
    void PrintMessage(const TmsMessage&) override {}
    void EditMessage(const TmsMessage&) override {}
    void SetEncryptionPassword(const QString&) override {}
    void Log(int, const QString&) override {}
    void DialUp() override {}
    void HangUp() override {}

private:
    bool processEvents_;
};

int Run(int iterations, const char* mode)
{
    const bool program = std::strcmp(mode, "program") == 0;
    BenchHost host(std::strcmp(mode, "idle") != 0);
    QTemporaryDir root;
    ScriptEnvironment environment;
    environment.mailFolder = root.path() + QStringLiteral("/");
    environment.settingsFile = root.path() + QStringLiteral("/kivmail.ini");
    ScriptEngine engine(host, environment);
    if (!program)
        engine.SetEventInterval(std::chrono::milliseconds(0));
    ScriptRun run(host, environment);
    const QStringList lines = LoopScript(iterations);
    QElapsedTimer timer;
    timer.start();
    engine.ParseScript(run, lines);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (run.VarValue(QStringLiteral("#i")).toInt() != iterations) {
        std::fprintf(stderr, "the loop ran %s times\n", qPrintable(run.VarValue(QStringLiteral("#i"))));
        return 1;
    }
    const long long executed = 3 + 7LL * iterations;
    std::printf("%lld %.6f\n", executed, seconds);
    return 0;
}

int Clock(long long reads)
{
    QElapsedTimer since;
    since.start();
    QElapsedTimer timer;
    timer.start();
    long long due = 0;
    for (long long i = 0; i < reads; ++i)
        due += since.elapsed() >= 20 ? 1 : 0;
    std::printf("%.6f %lld\n", double(timer.nsecsElapsed()) / 1e9, due);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "clock") == 0)
        return Clock(std::atoll(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "run") == 0)
        return Run(std::atoi(argv[2]), argv[3]);
    std::fprintf(stderr, "usage: script_bench run N program|everyline|idle | clock N\n");
    return 2;
}
