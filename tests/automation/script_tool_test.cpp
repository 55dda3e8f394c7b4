#include "script_test_support.h"
#include "test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace kiv::test {
namespace {

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolResult RunTool(const QStringList& args)
{
    QProcess tool;
    tool.start(QStringLiteral(KIVMAIL_TOOL), args);
    tool.closeWriteChannel();
    tool.waitForFinished(60000);
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

struct ToolCase {
    const char* script;  // written as Scripts/t.kiv; none when null
    QStringList args;    // after "--home ROOT"
    int exitCode;
    const char* err;
};

// Exit 0 when the script ends, 1 with the error text after a syntax error, 2 for what could
// not start.
TEST(ScriptTool, ExitCodesAndErrorText)
{
    const ToolCase cases[] = {
        {"set $a 1\r\nexit\r\nset #n \"5\"", {"script", "run", "t"}, 0, ""},
        {"set $a 1\r\nset #n \"5\"\r\n", {"script", "run", "t"}, 1, "Non-integer assigned to integer variable\n"},
        {"goto", {"script", "run", "t"}, 1, "GoTo needs 1 parameter\n"},
        {nullptr, {"script", "run", "t"}, 2, nullptr},
        {"set $a 1", {"script", "run", "t", "--message", "/nonexistent/m.eml"}, 2,
         "kivmail-tool: cannot read /nonexistent/m.eml\n"},
        {"set $a 1", {"script", "walk", "t"}, 2, nullptr},
    };
    for (const ToolCase& c : cases) {
        const ScriptFolders folders;
        if (c.script)
            folders.WriteScript(u"t"_qs, QString::fromUtf8(c.script));
        const ToolResult result = RunTool(QStringList{u"--home"_qs, folders.dir.path()} + c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        if (c.err) {
            EXPECT_EQ(result.err, QString::fromUtf8(c.err)) << c.args.join(u' ').toStdString();
        }
    }
}

// The tool finds scripts where the settings file puts the script folder, and hands the
// message file to the script as "%message".
TEST(ScriptTool, ScriptFolderFromTheSettingsAndAMessageFile)
{
    const ScriptFolders folders;
    const QString root = folders.dir.path() + u'/';
    QDir().mkpath(root + u"Mine"_qs);
    ASSERT_TRUE(WriteFile(root + u"kivmail.ini"_qs, "[Program]\r\nScriptPath=Mine\\\r\n"));
    ASSERT_TRUE(WriteFile(root + u"Mine/t.kiv"_qs, "exit\r\n"));
    ASSERT_TRUE(WriteFile(root + u"m.eml"_qs, "Subject: s\r\n\r\nbody\r\n"));
    const ToolResult result = RunTool({u"--home"_qs, root, u"script"_qs, u"run"_qs, u"t"_qs, u"--message"_qs, root + u"m.eml"_qs});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QString());
}

}  // namespace
}  // namespace kiv::test
