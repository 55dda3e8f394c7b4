#include "automation/script_engine.h"

#include "automation/language_commands.h"
#include "automation/message_commands.h"
#include "automation/script_program.h"
#include "automation/value_commands.h"
#include "common/ini_file.h"
#include "common/text_file.h"
#include "mime/header_routines.h"

#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <climits>

namespace kiv {

namespace {

// Progress is shown after every this many lines run.
constexpr int kProgressEvery = 51;
// The longest sleep while a `wait` holds the run, so events and Escape stay prompt.
constexpr qint64 kWaitSliceMs = 10;
// Lines run between two reads of the clock that times the events.
constexpr int kLinesPerClockRead = 16;

void Insert(QHash<QString, ScriptCommandRun>& table, std::span<const ScriptCommand> commands)
{
    for (const ScriptCommand& command : commands)
        table.insert(QString::fromLatin1(command.word), command.run);
}

// Every command word with what runs it, made once; engines share it until one adds words.
const QHash<QString, ScriptCommandRun>& Commands()
{
    static const QHash<QString, ScriptCommandRun> table = [] {
        QHash<QString, ScriptCommandRun> commands;
        for (const auto& group : {LanguageCommands(), ValueCommands(), MessageCommands()})
            Insert(commands, group);
        return commands;
    }();
    return table;
}

// What runs each line; nothing for lines without words and for words that are no command.
std::vector<ScriptCommandRun> Resolve(const ScriptProgram& program, const QHash<QString, ScriptCommandRun>& commands)
{
    std::vector<ScriptCommandRun> resolved(size_t(program.lineCount()), nullptr);
    for (qsizetype i = 0; i < program.lineCount(); ++i)
        resolved[size_t(i)] = commands.value(program.statement(i).command, nullptr);
    return resolved;
}

// After a run-time error the run jumps to "$OnErrorGoTo" once it names a label; until then
// the error stays pending.
void FollowPendingError(ScriptRun& run)
{
    const int target = run.FindVar(QStringLiteral("$OnErrorGoTo"));
    if (target < 0 || run.VariableValue(target).isEmpty())
        return;
    JumpTo(run, run.VariableValue(target));
    run.errorPending = false;
}

}  // namespace

ScriptEngine::ScriptEngine(ScriptHost& host, ScriptEnvironment environment)
    : host_(host), environment_(std::move(environment)), commands_(Commands())
{
    sinceEvents_.start();
}

void ScriptEngine::AddCommands(std::span<const ScriptCommand> commands) { Insert(commands_, commands); }

std::optional<QStringList> ScriptEngine::ReadScript(const QString& name) const
{
    const TextFileRead file = ReadTextFile(environment_.scriptFolder + name + QStringLiteral(".kiv"));
    if (!file.exists)
        return std::nullopt;
    return SplitLines(file.text);
}

void ScriptEngine::AddBuiltInVariables(ScriptRun& run) const
{
    const std::pair<const char*, const QString*> folders[] = {
        {"$mailpath", &environment_.mailFolder},     {"$attachpath", &environment_.attachFolder},
        {"$addresspath", &environment_.addressFolder}, {"$scriptpath", &environment_.scriptFolder},
        {"$sigpath", &environment_.sigFolder},       {"$apppath", &environment_.appFolder},
        {"$temppath", &environment_.tempFolder},
    };
    for (const auto& [name, folder] : folders)
        run.DirectSet(QString::fromLatin1(name), *folder);
}

QString ScriptEngine::DefaultAccount() const
{
    return IniFile::Load(environment_.settingsFile)
        .ReadString(QStringLiteral("Mail"), QStringLiteral("DefaultAccount"), QString());
}

bool ScriptEngine::ParseScript(ScriptRun& run, const QStringList& lines)
{
    if (running_)
        return false;
    running_ = true;
    const ScriptProgram program(lines);
    // Also after a syntax error: the run's place and account go, and the next run may start.
    const auto end = qScopeGuard([&] {
        run.program = nullptr;
        run.currentAccount.clear();
        run.abort = false;
        run.waitUntil = QDeadlineTimer(QDeadlineTimer::Forever);
        running_ = false;
        host_.Progress(0, int(program.lineCount()));
    });
    run.abort = false;
    run.waitUntil = QDeadlineTimer(QDeadlineTimer::Forever);
    run.errorPending = false;
    run.lineNumber = 0;
    run.lineText.clear();
    AddBuiltInVariables(run);
    if (run.currentAccount.isEmpty())
        run.currentAccount = DefaultAccount();
    run.program = &program;
    host_.Progress(0, int(program.lineCount()));
    Execute(run, program);
    return !run.abort;
}

void ScriptEngine::Execute(ScriptRun& run, const ScriptProgram& program)
{
    const std::vector<ScriptCommandRun> commands = Resolve(program, commands_);
    int executed = 0;
    for (run.position = 0; run.position < program.lineCount(); ++run.position) {
        const ScriptStatement& statement = program.statement(run.position);
        if (statement.command.isEmpty())
            continue;
        run.lineText = statement.text;
        run.lineNumber = int(std::min<qsizetype>(run.position + 1, INT_MAX));
        if (const ScriptCommandRun command = commands[size_t(run.position)])
            command(run, statement.params);
        if (++executed == kProgressEvery) {
            executed = 0;
            host_.Progress(int(std::min<qsizetype>(run.position, INT_MAX)), int(program.lineCount()));
        }
        if (run.errorPending)
            FollowPendingError(run);
        if (LetEventsIn(run))
            return;
    }
}

// Whether the interval for events has passed. The clock is read only every few lines: reading
// it after each line would cost a noticeable part of a fast run.
bool ScriptEngine::EventsDue()
{
    if (eventInterval_.count() == 0)
        return true;
    if (++linesSinceClock_ < kLinesPerClockRead)
        return false;
    linesSinceClock_ = 0;
    return sinceEvents_.elapsed() >= eventInterval_.count();
}

// True when the run must stop: the user asked for it, or a command aborted the run.
bool ScriptEngine::LetEventsIn(ScriptRun& run)
{
    for (;;) {
        const bool waiting = !run.waitUntil.isForever();
        if (waiting || run.abort || EventsDue()) {
            sinceEvents_.restart();
            if (host_.ProcessEvents())
                run.abort = true;
        }
        if (run.abort || !waiting)
            return run.abort;
        if (run.waitUntil.hasExpired()) {
            run.waitUntil = QDeadlineTimer(QDeadlineTimer::Forever);
            return false;
        }
        QThread::msleep(std::min(run.waitUntil.remainingTime(), kWaitSliceMs));
    }
}

bool ScriptEngine::RunOnMessage(const QString& name, TmsMessage& message, bool incoming)
{
    if (running_)
        return false;
    const std::optional<QStringList> lines = ReadScript(name);
    if (!lines)
        return false;
    host_.ShowStatus(QStringLiteral("Press ESC to abort script ") + name + QStringLiteral("..."));
    const auto clearStatus = qScopeGuard([&] { host_.ShowStatus(QString()); });
    ScriptRun run(host_, environment_);
    run.incoming = incoming;
    run.onDelivery = true;
    // The account the message belongs to: the one being checked, or the one sending it.
    run.currentAccount = GetHeader(message.Headers, QStringLiteral("X-Account")).trimmed();
    run.CreateMsg(QStringLiteral("%message")) = message;
    const bool result = ParseScript(run, *lines);
    if (const TmsMessage* changed = run.FindMsg(QStringLiteral("%message")))
        message = *changed;
    return result;
}

}  // namespace kiv
