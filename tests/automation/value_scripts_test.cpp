// Whole scripts that use the value commands, their results written with savebody.
#include "fake_script_host.h"
#include "script_test_support.h"

#include "common/ini_file.h"

#include <gtest/gtest.h>

namespace kiv::test {
namespace {

// One script run: the settings to write first, the script text, and the exact bytes the script
// must leave in out.txt.
struct ScriptCase {
    const char* dateFormat;  // DateFormat in the settings; nullptr: no settings file
    const char* script;
    QByteArray saved;        // the bytes of Mail/out.txt afterwards
};

QByteArray ReadSaved(const ScriptFolders& folders)
{
    QFile file(folders.environment.mailFolder + QStringLiteral("out.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

TEST(ValueScripts, ResultsSavedByTheScript)
{
    // Each saved line ends in CR LF, and 007 assigned to #n comes back as 7. Dividing by zero
    // leaves #n at 0 with #ErrorResult 1120, while 65536 times 65536 leaves 0 with 1110. The
    // subdays cases count 10 days with DateFormat 0 (day first), 1 (month first) and 2 (year
    // first); with no settings file the dates are read month first. The last case saves two lines
    // twice with appendtofile on, so linecount reads 4. It turns appendtofile off first, so the
    // count replaces the file instead of being added to it.
    const ScriptCase cases[] = {
        {nullptr, "set #n 007\nset $out #n\nsavebody $out out.txt", "7\r\n"},
        {nullptr, "set $s abcdef\nchopstring $s 3 2\nsavebody $s out.txt", "abef\r\n"},
        {nullptr, "set #n 7\ndivide #n 0\nset $out #n\naddstrings $out \" \" #ErrorResult\nsavebody $out out.txt",
         "0 1120\r\n"},
        {nullptr,
         "set #n 65536\nmultiply #n 65536\nset $out #n\naddstrings $out \" \" #ErrorResult\nsavebody $out out.txt",
         "0 1110\r\n"},
        {nullptr,
         "set $line \"a, \\\"b,c\\\" ,d e\"\nreadcsv $v $line\nwritecsv $w $v\nappendbody $v $w\nsavebody $v out.txt",
         "a\r\nb,c\r\nd e\r\na,\"b,c\",\"d e\"\r\n"},
        {"0", "subdays #d 01/01/2002 11/01/2002\nset $out #d\nsavebody $out out.txt", "10\r\n"},
        {"1", "subdays #d 01/01/2002 01/11/2002\nset $out #d\nsavebody $out out.txt", "10\r\n"},
        {"2", "subdays #d 2002/01/01 2002/01/11\nset $out #d\nsavebody $out out.txt", "10\r\n"},
        {nullptr, "subdays #d 01/01/2002 01/11/2002\nset $out #d\nsavebody $out out.txt", "10\r\n"},
        {nullptr,
         "set $t \"one\\ntwo\"\nsavebody $t out.txt\nappendtofile true\nsavebody $t out.txt\nopenbody $back out.txt\n"
         "appendtofile false\nlinecount #n $back\nset $out #n\nsavebody $out out.txt",
         "4\r\n"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.script);
        // Fresh folders for every case keep one script's out.txt from being read by the next.
        ScriptFolders folders;
        // Settings are written only when the case names a DateFormat, so the null cases run with
        // no settings file at all.
        if (c.dateFormat) {
            IniFile settings;
            settings.WriteString(QStringLiteral("Program"), QStringLiteral("DateFormat"), QLatin1String(c.dateFormat));
            ASSERT_TRUE(settings.Save(folders.environment.settingsFile));
        }
        FakeScriptHost host;
        ScriptRun run(host, folders.environment);
        EXPECT_TRUE(RunScriptText(run, QString::fromUtf8(c.script)));
        EXPECT_EQ(ReadSaved(folders), c.saved);
    }
}

// Each script fails on its second line, before savebody runs. RunScriptText reports this by
// throwing ScriptSyntaxError, and the error's text must match exactly.
TEST(ValueScripts, SyntaxErrorsStopTheScript)
{
    const struct {
        const char* script;
        const char* text;
    } cases[] = {
        {"set #n \"5\"\nsavebody $never out.txt", "Non-integer assigned to integer variable"},
        {"set $s x\nchopstring $s 1\nsavebody $s out.txt", "ChopString needs 3 parameters"},
        {"set $s x\nsubdays $s 1 2\nsavebody $s out.txt", "First parameter for SubDays has to be an integer variable (#var)"},
    };
    for (const auto& c : cases) {
        ScriptFolders folders;
        FakeScriptHost host;
        ScriptRun run(host, folders.environment);
        // A normal return is itself a failure, since each script holds an error.
        try {
            RunScriptText(run, QString::fromUtf8(c.script));
            ADD_FAILURE() << "no syntax error: " << c.script;
        } catch (const ScriptSyntaxError& error) {
            EXPECT_EQ(error.text(), QLatin1String(c.text));
        }
        // Holds whether or not the script threw: nothing may have been saved.
        EXPECT_EQ(ReadSaved(folders), "<none>");
    }
}

}  // namespace
}  // namespace kiv::test
