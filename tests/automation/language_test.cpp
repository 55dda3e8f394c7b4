/*
 * Tests of the script language: assignment, conditions, jumps, embedded text, syntax errors and
 * run-time error handling. The fixture's Run builds a new ScriptRun on the shared FakeScriptHost
 * and folder environment. It runs the text with the probe command table, whose probeerror raises
 * run-time errors, and turns a ScriptSyntaxError into its text. Cases are tables of CRLF-separated
 * script text, checked afterwards through Value.
 */
#include "fake_script_host.h"
#include "probe_commands.h"
#include "script_test_support.h"

#include <gtest/gtest.h>

namespace kiv::test {
namespace {

// folders and host live for the whole test, while run is replaced by every Run call.
class LanguageTest : public ::testing::Test {
protected:
    // Runs the text on a fresh run; the syntax error's text, or empty when there was none.
    QString Run(const QString& text)
    {
        // A new run per call, so no variable carries over from one case to the next.
        run = std::make_unique<ScriptRun>(host, folders.environment);
        try {
            RunScriptText(*run, text, kProbes);
        } catch (const ScriptSyntaxError& error) {
            return error.text();
        }
        return QString();
    }
    QString Value(const QString& name) const { return run->HasVar(name) ? run->VarValue(name) : u"<none>"_qs; }

    ScriptFolders folders;
    FakeScriptHost host;
    std::unique_ptr<ScriptRun> run;
};

struct SetCase {
    const char* script;
    const char* variable;
    const char* value;  // when no error
    const char* error;  // the syntax error's text, or empty
};

TEST_F(LanguageTest, SetAssignsByKindOrRaisesItsTexts)
{
    const SetCase cases[] = {
        {"set #n 007", "#n", "7", ""},
        {"set $h \"$1F\"\r\nset #n $h", "#n", "31", ""},
        {"set #n $1F", "#n", "", "Source variable not previously declared"},
        {"set #n \"5\"", "#n", "", "Non-integer assigned to integer variable"},
        {"set #n 2147483648", "#n", "", "Non-integer assigned to integer variable"},
        {"set $a \"x y\"", "$a", "x y", ""},
        {"set $a \"line\\none \\\"q\\\" \\\\ \\t\"", "$a", "line\r\none \"q\" \\ \\t", ""},
        {"set $a x y", "$a", "", "Set needs 2 parameters for non-boolean operations (set $var $a)"},
        {"set $a", "$a", "", "Set needs at least 2 parameters"},
        {"set a b", "a", "", "First parameter for Set needs to be a variable ($var, #var or &var)"},
        {"set &ok yes", "&ok", "yes", ""},
        {"set #a 9\r\nset &ok #a < 10", "&ok", "1", ""},
        {"set #a 9\r\nset &ok #a > 10", "&ok", "0", ""},
        {"set &ok 1 < 2 3", "&ok", "", "Set needs 4 parameters for boolean operations (set $var #a < #b)"},
        {"set &ok 1 ~ 2", "&ok", "", "Malformed boolean expression, 1~2"},
        {"set $s $missing", "$s", "", "Source variable not previously declared"},
        {"set #n #missing", "#n", "", "Source variable not previously declared"},
        {"set #n 42\r\nset $s #n", "$s", "42", ""},
        {"set $t \" 12\"\r\nset #n $t", "#n", "12", ""},
        {"set $x abc\r\nset #n $x", "#n", "", "Non-integer assigned to integer variable"},
        {"SET $Name v\r\nset $copy $NAME", "$copy", "v", ""},
        {"external $userdata1 \"Your name\" Bob", "$userdata1", "Bob", ""},
        {"external $userdata2 \"Your name\"", "$userdata2", "", ""},
        {"external $u", "$u", "", "External needs at least 2, and at most 3 parameters."},
        {"external #u a b", "#u", "", "First parameter for External has to be a string variable ($var)"},
    };
    for (const SetCase& c : cases) {
        const QString error = Run(QString::fromUtf8(c.script));
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.script;
        // The value is only checked where no error is expected, marked by an empty error text.
        if (!*c.error) {
            EXPECT_EQ(Value(QString::fromUtf8(c.variable)), QString::fromUtf8(c.value)) << c.script;
        }
    }
}

struct IfCase {
    const char* setup;
    const char* condition;
    bool jumps;
};

// Each condition either jumps over the line that sets $hit or lets it run.
TEST_F(LanguageTest, IfComparesNumbersTextsAndContainment)
{
    // From the table: numeric texts compare as numbers, so "9" < "10", and "$0A" equals "10".
    // Other texts compare with case. "^" tests containment with case, and a blank needle never
    // counts. A boolean jumps on empty text or "anything" but not on "no" or "Off".
    const IfCase cases[] = {
        {"set #a 9\r\nset #b 10", "#a < #b", true},
        {"set $a 9\r\nset $b 10", "$a < $b", true},
        {"set $$a 9\r\nset $b 10", "$$a < $b", false},
        {"set $a 10\r\nset $$b 9", "$a > $$b", true},
        {"set $a \"$0A\"\r\nset $b 10", "$a = $b", true},
        {"set $a Smith\r\nset $b Smith", "$a = Smith", true},
        {"set $a smith", "$a = Smith", false},
        {"set $a smith", "$a ! Smith", true},
        {"set $a abc", "$a < abd", true},
        {"set $a bc\r\nset $h abcd", "$a ^ $h", true},
        {"set $a BC\r\nset $h abcd", "$a ^ $h", false},
        {"set $a \"  \"\r\nset $h \"a   b\"", "$a ^ $h", false},
        {"set $a 5\r\nset $h 15", "$a ^ $h", true},
        {"set &f \"\"", "&f then", true},
        {"set &f no", "&f then", false},
        {"set &f Off", "&f then", false},
        {"set &f anything", "&f xyz", true},
    };
    for (const IfCase& c : cases) {
        const QString condition = QString::fromUtf8(c.condition);
        // A boolean condition already holds its middle word ("then" or "xyz"), so only the label
        // is appended. A comparison also needs "then".
        const QString jump = condition.startsWith(u'&') ? u"if "_qs + condition + u" Done"_qs
                                                         : u"if "_qs + condition + u" then Done"_qs;
        const QString error = Run(QString::fromUtf8(c.setup) + u"\r\n"_qs + jump + u"\r\nset $hit 1\r\n:Done"_qs);
        ASSERT_EQ(error, QString()) << c.condition;
        // A jump skips the line that sets $hit, so undeclared $hit means the condition held.
        EXPECT_EQ(Value(u"$hit"_qs) == u"<none>", c.jumps) << c.setup << " / " << c.condition;
    }
}

struct ErrorCase {
    const char* script;
    const char* error;
};

TEST_F(LanguageTest, MalformedLinesRaiseTheirTexts)
{
    // The operands of a malformed comparison are joined without spaces in its text: "1 2 3" gives
    // "123".
    const ErrorCase cases[] = {
        {"if 1 <", "If needs at least 3 parameters (If &var then $label)"},
        {"if 1 < 2", "If needs 5 parameters when using boolean expression (If #a < #b then $label)"},
        {"set &f 1\r\nif &f then A B", "If only needs 3 parameters when using boolean variable (If &var then $label)"},
        {"if 1 < 2 then", "If needs 5 parameters when using boolean expression (If #a < #b then $label)"},
        {"if 1 < 2 than L", "Missing \"then\" or malformed If statement (If #a < #b then $label)"},
        {"if &never then L", "Variable not previously declared: &never"},
        {"if $x = 1 then L", "Variable not previously declared: $x"},
        {"if 1 2 3 then L", "Malformed boolean expression, 123"},
        {"goto", "GoTo needs 1 parameter"},
        {"goto a b", "GoTo needs 1 parameter"},
        {"exit now", "Exit needs no parameters"},
        {"embed $a", "Embed needs 2 parameters."},
        {"embed #a END", "First parameter for Embed has to be a string variable ($var)"},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(Run(QString::fromUtf8(c.script)), QString::fromUtf8(c.error)) << c.script;
}

// A syntax error ends the run at once: no later line runs, and the run's place is given up.
TEST_F(LanguageTest, SyntaxErrorStopsTheRun)
{
    EXPECT_EQ(Run(u"set $before 1\r\nexternal $x note $undeclared\r\nset $after 1"_qs),
              u"Variable not previously declared: $undeclared"_qs);
    EXPECT_EQ(Value(u"$before"_qs), u"1"_qs);
    EXPECT_EQ(Value(u"$after"_qs), u"<none>"_qs);
    EXPECT_EQ(run->program, nullptr);
    EXPECT_EQ(run->lineNumber, 2);
}

struct JumpCase {
    const char* script;
    const char* trail;  // the value of $t at the end
};

TEST_F(LanguageTest, JumpsLandAfterTheLastLabelOfTheirName)
{
    // Labels match without case and with surrounding spaces trimmed. The later of ":L" and ":l"
    // wins, and a comment after a label still counts. An unknown label lets the run go on. goto
    // $target jumps to the variable's value, while the quoted "$x" is taken literally and reaches
    // ":$x".
    const JumpCase cases[] = {
        {"set $t a\r\ngoto Skip\r\nset $t b\r\n:Skip", "a"},
        {"set $t a\r\ngoto skip\r\n  :SKIP  \r\nset $t b", "b"},
        {"set $t \"\"\r\ngoto L\r\n:L\r\nset $t 1\r\nexit\r\n:l\r\nset $t 2", "2"},
        {"set $t a\r\ngoto Loop\r\nset $t b\r\n:Loop { start }", "b"},
        {"set $t a\r\ngoto Nowhere\r\nset $t b", "b"},
        {"set $target There\r\ngoto $target\r\nset $t no\r\n:There\r\nset $t yes", "yes"},
        {"set $x 1\r\nset $t a\r\ngoto \"$x\"\r\nset $t b\r\n:$x", "a"},
        {"set $t one\r\nexit\r\nset $t two", "one"},
    };
    for (const JumpCase& c : cases) {
        ASSERT_EQ(Run(QString::fromUtf8(c.script)), QString()) << c.script;
        EXPECT_EQ(Value(u"$t"_qs), QString::fromUtf8(c.trail)) << c.script;
    }
}

struct EmbedCase {
    const char* script;
    const char* text;   // $e
    const char* after;  // $after: the line after the marker ran
};

TEST_F(LanguageTest, EmbedTakesRawLinesUpToTheMarker)
{
    // "End of text" ends the text under marker END, so the match ignores case and does not need
    // the whole line. Without a matching line, or with an empty marker, every remaining line is
    // absorbed and $after never runs.
    const EmbedCase cases[] = {
        {"embed $e END\r\n  first {kept}\r\n\r\nsecond\r\nEnd of text\r\nset $after yes", "  first {kept}\r\n\r\nsecond\r\n",
         "yes"},
        {"embed $e END\r\nrest\r\nset $after yes", "rest\r\nset $after yes\r\n", "<none>"},
        {"embed $e \"\"\r\nall\r\nset $after yes", "all\r\nset $after yes\r\n", "<none>"},
        {"embed $e END\r\nEND", "", "<none>"},
    };
    for (const EmbedCase& c : cases) {
        ASSERT_EQ(Run(QString::fromUtf8(c.script)), QString()) << c.script;
        EXPECT_EQ(Value(u"$e"_qs), QString::fromUtf8(c.text)) << c.script;
        EXPECT_EQ(Value(u"$after"_qs), QString::fromUtf8(c.after)) << c.script;
    }
}

// A run-time error sets the error variables; it jumps to $OnErrorGoTo once that names a
// label, also when the error came before the assignment.
TEST_F(LanguageTest, RunTimeErrorsJumpThroughOnErrorGoTo)
{
    const char* script =
        "set $t start\r\n"
        "probeerror 1120 \"Divide by zero\"\r\n"
        "set $p ran\r\n"
        "set $OnErrorGoTo Handler\r\n"
        "set $t missed\r\n"
        "exit\r\n"
        ":Handler\r\n"
        "set $t handled\r\n"
        "set #first #ErrorLine\r\n"
        "set $OnErrorGoTo Second\r\n"
        "probeerror 1110 \"Integer operation on string\"\r\n"
        "set $t missed again\r\n"
        ":Second\r\n";
    ASSERT_EQ(Run(QString::fromUtf8(script)), QString());
    EXPECT_EQ(Value(u"$p"_qs), u"ran"_qs);
    EXPECT_EQ(Value(u"$t"_qs), u"handled"_qs);
    EXPECT_EQ(Value(u"#first"_qs), u"2"_qs);
    EXPECT_EQ(Value(u"#ErrorResult"_qs), u"1110"_qs);
    EXPECT_EQ(Value(u"$ErrorResult"_qs), u"Integer operation on string"_qs);
    EXPECT_EQ(Value(u"#ErrorLine"_qs), u"11"_qs);
    // The text is the line rebuilt from its words, ending in a space and without the closing
    // quote.
    EXPECT_EQ(Value(u"$ErrorLine"_qs), u"probeerror 1110 \"Integer operation on string "_qs);
    // $OnErrorMessage is never set here, so no box appears.
    EXPECT_TRUE(host.messageBoxes.isEmpty());
}

// Without $OnErrorGoTo the run goes on; $OnErrorMessage shows each error once, as plain text.
TEST_F(LanguageTest, OnErrorMessageShowsEveryErrorAndGoesOn)
{
    // The first error comes before $OnErrorMessage is set, so it shows nothing. The second shows
    // one box, joining the variable's text unchanged, the error text, and the line with its
    // number.
    const char* script =
        "probeerror 1 silent\r\n"
        "set $OnErrorMessage \"<b>Script trouble</b>\"\r\n"
        "probeerror 1025 \"File not found: \\\"x\\\"\"\r\n"
        "set $after yes\r\n";
    ASSERT_EQ(Run(QString::fromUtf8(script)), QString());
    EXPECT_EQ(Value(u"$after"_qs), u"yes"_qs);
    EXPECT_EQ(host.calls, QStringList{u"MessageBox: error <b>Script trouble</b>\r\nError: File not found: \"x\"\r\n"
                                      u"On line 3: probeerror 1025 \"File not found: \\\"x\\\" "_qs});
}

// Line numbers count every line of the file; comment and blank lines do nothing.
TEST_F(LanguageTest, CommentsBlankLinesAndUnknownWordsDoNothing)
{
    ASSERT_EQ(Run(u"{ comment }\r\n\r\n  \r\nfrobnicate $x\r\n:Label\r\nset $t \"\"\r\nprobeerror 5 e"_qs), QString());
    EXPECT_EQ(Value(u"#ErrorLine"_qs), u"7"_qs);
    EXPECT_EQ(Value(u"$x"_qs), u"<none>"_qs);
}

}  // namespace
}  // namespace kiv::test
