#pragma once

// Folders for script runs in tests, and running script text.

#include "automation/script_engine.h"
#include "automation/script_run.h"
#include "common/text_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>
#include <span>

// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kiv::test {

// A data root of its own with the folders a run names, all existing.
struct ScriptFolders {
    ScriptFolders()
    {
        const QString root = dir.path() + u'/';
        const auto folder = [&](const char* name) {
            QDir().mkpath(root + QLatin1String(name));
            return root + QLatin1String(name) + u'/';
        };
        environment.mailFolder = folder("Mail");
        environment.attachFolder = folder("Attach");
        environment.addressFolder = folder("Address");
        environment.scriptFolder = folder("Scripts");
        environment.sigFolder = folder("Signatures");
        environment.appFolder = root;
        environment.tempFolder = folder("Temp");
        environment.settingsFile = root + QStringLiteral("kivmail.ini");
        environment.accountsFile = root + QStringLiteral("accounts.ini");
    }

    // Writes Scripts/NAME.kiv with CR LF line ends.
    void WriteScript(const QString& name, const QString& text) const
    {
        QFile file(environment.scriptFolder + name + QStringLiteral(".kiv"));
        if (file.open(QIODevice::WriteOnly))
            file.write(JoinLinesCrLf(SplitLines(text)));
    }

    QTemporaryDir dir;
    ScriptEnvironment environment;
};

// Runs script text on a run state the test made, so its variables and messages can be
// checked afterwards. Events are let in after every line. Syntax errors propagate.
inline bool RunScriptText(ScriptRun& run, const QString& text, std::span<const ScriptCommand> extra = {})
{
    ScriptEngine engine(run.host(), run.environment());
    engine.SetEventInterval(std::chrono::milliseconds(0));
    engine.AddCommands(extra);
    return engine.ParseScript(run, SplitLines(text));
}

}  // namespace kiv::test
