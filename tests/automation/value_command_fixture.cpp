/*
 * Builds the value-command test fixture. The constructor makes mail, attach and temp folders under
 * a temporary root, points a `ScriptEnvironment` at them, and creates the first run. `Do` splits a
 * line with `GetTokens`, finds its first word in the `ValueCommands` table and calls that handler
 * directly on the current `ScriptRun`, with no interpreter between them. `Check`, `Set`, `Var` and
 * `ErrorCode` all act on whichever run `NewRun` made last.
 */
#include "value_command_fixture.h"

#include "automation/script_lexer.h"
#include "automation/value_commands.h"
#include "common/ini_file.h"

#include <QDir>

namespace kiv::test {

namespace {

// This is a linear scan that returns the first entry whose word matches exactly, or null; the
// comparison is case-sensitive, so callers lowercase the word first.
ScriptCommandRun FindValueCommand(const QString& word)
{
    for (const ScriptCommand& command : ValueCommands())
        if (word == QLatin1String(command.word))
            return command.run;
    return nullptr;
}

}  // namespace

ValueCommandTest::ValueCommandTest()
{
    // The base path ends in a slash, so every folder and file path below is built by plain
    // concatenation.
    const QString base = root.path() + QLatin1Char('/');
    for (const char* folder : {"mail", "attach", "temp"})
        QDir(base).mkpath(QLatin1String(folder));
    ScriptEnvironment& environment = environment_;
    environment.mailFolder = base + QStringLiteral("mail/");
    environment.attachFolder = base + QStringLiteral("attach/");
    environment.tempFolder = base + QStringLiteral("temp/");
    environment.appFolder = base;
    environment.settingsFile = base + QStringLiteral("kivmail.ini");
    environment.accountsFile = base + QStringLiteral("accounts.ini");
    // The run is created last, so it starts from the fully filled environment.
    NewRun();
}

// Replacing the run discards every variable and error code, but the host is kept, so its recorded
// calls build up across runs.
void ValueCommandTest::NewRun() { run = std::make_unique<ScriptRun>(host, environment_); }

void ValueCommandTest::Check(std::initializer_list<CommandCase> cases)
{
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case gets a fresh run, so variables and `#ErrorResult` from one case cannot affect
        // the next.
        NewRun();
        Set(c.before);
        Do(QString::fromUtf8(c.line));
        EXPECT_EQ(Var(QLatin1String(c.var)), c.expected);
        EXPECT_EQ(ErrorCode(), c.error);
    }
}

void ValueCommandTest::Do(const QString& line)
{
    const QStringList words = GetTokens(line);
    ASSERT_FALSE(words.isEmpty());
    const ScriptCommandRun command = FindValueCommand(words.first().toLower());
    ASSERT_NE(command, nullptr) << words.first().toStdString();
    // The handler gets only the parameters, with the command word removed; the failed `ASSERT`s
    // above only return early from this void helper.
    command(*run, words.mid(1));
}

// Only `ScriptSyntaxError` is caught here; any other exception passes through to the test.
QString ValueCommandTest::SyntaxErrorOf(const QString& line)
{
    try {
        Do(line);
    } catch (const ScriptSyntaxError& error) {
        return error.text();
    }
    return QString();
}

void ValueCommandTest::Set(const VarValues& values)
{
    for (const auto& [name, value] : values)
        run->DirectSet(name, value);
}

int ValueCommandTest::ErrorCode() const
{
    // A run that never set `#ErrorResult` counts as 0, and so does a value that `toInt` cannot
    // read.
    return run->HasVar(QStringLiteral("#ErrorResult")) ? run->VarValue(QStringLiteral("#ErrorResult")).toInt() : 0;
}

void ValueCommandTest::WriteSetting(const QString& key, const QString& value)
{
    // The whole settings file is loaded, the key is written under `[Program]`, and the file is
    // saved back to the same path.
    IniFile settings = IniFile::Load(run->environment().settingsFile);
    settings.WriteString(QStringLiteral("Program"), key, value);
    ASSERT_TRUE(settings.Save(run->environment().settingsFile));
}

}  // namespace kiv::test
