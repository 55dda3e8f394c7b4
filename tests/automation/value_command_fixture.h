#pragma once

#include "automation/script_run.h"
#include "fake_script_host.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace kiv::test {

// Variables set before a command runs.
using VarValues = std::vector<std::pair<QString, QString>>;

// A line run on variables set before it: the variable it leaves and the run-time error code
// it sets (0: none).
struct CommandCase {
    VarValues before;
    const char* line;
    const char* var;
    QString expected;
    int error = 0;
};

// One command line run directly on a fresh run with a fake host, in a data folder of its own.
class ValueCommandTest : public ::testing::Test {
protected:
    ValueCommandTest();

    // Runs one script line whose command is one of the value commands.
    void Do(const QString& line);
    // The syntax error text a line raises; empty when it raises none.
    QString SyntaxErrorOf(const QString& line);
    void Set(const VarValues& values);
    // Runs each case on a fresh run and checks what it left.
    void Check(std::initializer_list<CommandCase> cases);
    void NewRun();
    QString Var(const QString& name) const { return run->VarValue(name); }
    // The code of the last run-time error, 0 when there was none.
    int ErrorCode() const;

    void WriteSetting(const QString& key, const QString& value);
    QString Path(const QString& relative) const { return root.filePath(relative); }

    QTemporaryDir root;
    FakeScriptHost host;
    std::unique_ptr<ScriptRun> run;

private:
    ScriptEnvironment environment_;
};

}  // namespace kiv::test
