// libFuzzer target: the lexer and the whole run (language words and the command tables) over
// arbitrary script text, with the recording host. A run ends by itself, by a syntax error, or
// when the host stops it after a short while (endless loops, long waits).
#include "automation/script_engine.h"
#include "automation/script_lexer.h"
#include "common/text_file.h"
#include "fake_script_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Stops a run after this long, as Escape would.
constexpr qint64 kRunLimitMs = 50;

class LimitedHost : public kiv::test::FakeScriptHost {
public:
    LimitedHost() { clock_.start(); }
    bool ProcessEvents() override
    {
        FakeScriptHost::ProcessEvents();
        calls.clear();
        return clock_.elapsed() > kRunLimitMs;
    }

private:
    QElapsedTimer clock_;
};

kiv::ScriptEnvironment Environment(const QString& root)
{
    kiv::ScriptEnvironment environment;
    for (QString* folder : {&environment.mailFolder, &environment.attachFolder, &environment.addressFolder,
                            &environment.scriptFolder, &environment.sigFolder, &environment.appFolder,
                            &environment.tempFolder})
        *folder = root + QStringLiteral("/");
    environment.settingsFile = root + QStringLiteral("/kivmail.ini");
    environment.accountsFile = root + QStringLiteral("/accounts.ini");
    return environment;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "script_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QString text = kiv::DecodeLegacyText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList lines = kiv::SplitLines(text);
    for (const QString& line : lines)
        (void)kiv::TokensToStr(kiv::GetTokens(line));
    QTemporaryDir root;
    LimitedHost host;
    kiv::ScriptEngine engine(host, Environment(root.path()));
    engine.SetEventInterval(std::chrono::milliseconds(0));
    kiv::ScriptRun run(host, engine.environment());
    try {
        engine.ParseScript(run, lines);
    } catch (const kiv::ScriptSyntaxError&) {
    }
    return 0;
}
