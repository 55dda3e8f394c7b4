// The commands on strings, lines and comma-separated values.
#include "value_command_fixture.h"

namespace kiv::test {
namespace {

using TextCommands = ValueCommandTest;

// `addstrings` joins every parameter after the first and creates `$new` when it does not exist.
// `substrings` removes only the first match, is case-sensitive, and ignores an empty pattern. The
// case commands change only ASCII letters, so `Ä` and `ä` stay as they are. `trim` also drops
// control characters such as `\x01`. `trimlines` trims each line but keeps empty ones, and ends
// every line with CRLF.
TEST_F(TextCommands, ChangeStrings)
{
    Check({
        {{{"$s", "x"}, {"$t", "y"}}, "addstrings $s \"a \" $t", "$s", "xa y"},
        {{}, "addstrings $new a b c", "$new", "abc"},
        {{{"$s", "abcb"}}, "substrings $s b", "$s", "acb"},
        {{{"$s", "abc"}}, "substrings $s B", "$s", "abc"},
        {{{"$s", "abc"}}, "substrings $s \"\"", "$s", "abc"},
        {{{"$s", "ÄbC-z"}}, "lowercase $s", "$s", "Äbc-z"},
        {{{"$s", "äbC-z"}}, "uppercase $s", "$s", "äBC-Z"},
        {{{"$s", QString::fromUtf8("\x01 a b \t\r\n")}}, "trim $s", "$s", "a b"},
        {{{"$s", "  a \r b\t\n\n"}}, "trimlines $s", "$s", "a\r\nb\r\n\r\n"},
        {{{"$s", "\"Joe Smith\" <Joe@Example.ORG>"}}, "extractemail $s", "$s", "joe@example.org"},
        {{{"$s", "abc"}}, "appendbody $s \"\"", "$s", "abc\r\n"},
        {{{"$s", "x\r\n"}}, "appendbody $s \"a\\nb\"", "$s", "x\r\na\r\nb\r\n"},
    });
}

// `chopstring` takes a 1-based position: for "abcdef" 3 2, it removes `cd` to give `abef`, and a
// count past the end cuts to the end. Position 0, a position past the end, or a count of 0 changes
// nothing. `insertstring` takes a 0-based offset clamped to the string, so 9 appends and -5
// prepends. `char` and `stringpos` are 1-based, and the first returns empty and the second 0 when
// nothing is found. `charcount` counts characters, not bytes, so `héllo` is 5. A non-number where
// a number belongs sets error 1210.
TEST_F(TextCommands, PositionsInStrings)
{
    Check({
        {{{"$s", "abcdef"}}, "chopstring $s 3 2", "$s", "abef"},
        {{{"$s", "abcdef"}}, "chopstring $s 5 9", "$s", "abcd"},
        {{{"$s", "abcdef"}}, "chopstring $s 0 2", "$s", "abcdef"},
        {{{"$s", "abcdef"}}, "chopstring $s 7 1", "$s", "abcdef"},
        {{{"$s", "abcdef"}}, "chopstring $s 3 0", "$s", "abcdef"},
        {{{"$s", "abcdef"}}, "chopstring $s x 1", "$s", "abcde", 1210},
        {{{"$s", "abcdef"}}, "chopstring $s 3 x", "$s", "abcdef", 1210},
        {{{"$s", "abc"}}, "insertstring $s 0 X", "$s", "Xabc"},
        {{{"$s", "abc"}}, "insertstring $s 2 X", "$s", "aXbc"},
        {{{"$s", "abc"}}, "insertstring $s 9 X", "$s", "abcX"},
        {{{"$s", "abc"}}, "insertstring $s -5 X", "$s", "Xabc"},
        {{{"$s", "abc"}}, "insertstring $s x X", "$s", "abXc", 1210},
        {{}, "char $c 1 \"\"", "$c", ""},
        {{}, "char $c 2 abc", "$c", "b"},
        {{}, "char $c 0 abc", "$c", ""},
        {{}, "char $c 4 abc", "$c", ""},
        {{}, "char $c x abc", "$c", "", 1210},
        {{}, "stringpos #p c abcabc", "#p", "3"},
        {{}, "stringpos #p C abcabc", "#p", "0"},
        {{}, "stringpos #p \"\" abc", "#p", "0"},
        {{}, "charcount #n héllo", "#n", "5"},
    });
}

// The default prefix is `>` with no space. Every line, including empty ones, gets the prefix and a
// trailing CRLF, while an empty text stays empty. `unquotebody` strips one prefix per line, so
// `>>b` keeps one level, and a lone `\r` counts as a line break.
TEST_F(TextCommands, QuoteAndUnquote)
{
    Check({
        {{{"$t", "a\r\n\r\nb"}}, "quotebody $t", "$t", ">a\r\n>\r\n>b\r\n"},
        {{{"$t", "a\nb"}}, "quotebody $t \"| \"", "$t", "| a\r\n| b\r\n"},
        {{{"$t", ""}}, "quotebody $t", "$t", ""},
        {{{"$t", ">a\r\n\r\n>>b\rc"}}, "unquotebody $t", "$t", "a\r\n\r\n>b\r\nc\r\n"},
        {{{"$t", "| a\r\n|b"}}, "unquotebody $t \"| \"", "$t", "a\r\n|b\r\n"},
    });
}

TEST_F(TextCommands, Lines)
{
    const VarValues abc{{"$text", "a\r\nb\nc"}};
    Check({
        {abc, "linecount #n $text", "#n", "3"},
        {{}, "linecount #n \"\"", "#n", "0"},
        {abc, "getline $l 1 $text", "$l", "b"},
        {abc, "getline $l 5 $text", "$l", "", 1210},
        {abc, "getline $l -1 $text", "$l", "", 1210},
        {abc, "getline $l x $text", "$l", "", 1210},
        {abc, "linepos #p B $text", "#p", "1"},
        {abc, "linepos #p d $text", "#p", "-1"},
        {{{"$text", "a\r\n\r\nc"}}, "linepos #p \"\" $text", "#p", "-1"},
        {abc, "insertline $text 1 X", "$text", "a\r\nX\r\nb\r\nc\r\n"},
        {abc, "insertline $text 3 X", "$text", "a\r\nb\r\nc\r\nX\r\n"},
        {abc, "insertline $text x X", "$text", "a\r\nb\r\nc\r\nX\r\n", 1210},
        {{}, "insertline $new 0 X", "$new", "X\r\n"},
    });
}

// `readcsv` splits on commas and trims spaces outside quotes. Quotes keep commas inside a field, a
// doubled quote gives one quote, and an unclosed quote runs to the end. A trailing separator adds
// no field, and NUL and tab split fields too. `writecsv` quotes fields containing a space or a
// quote, doubling any quotes, and leaves empty fields bare. A text of one empty line comes out as
// `""`.
TEST_F(TextCommands, CommaSeparatedValues)
{
    Check({
        {{{"$l", "a, \"b,c\" ,d e"}}, "readcsv $v $l", "$v", "a\r\nb,c\r\nd e\r\n"},
        {{{"$l", " a,,b,"}}, "readcsv $v $l", "$v", "a\r\n\r\nb\r\n"},
        {{{"$l", "\"x\"\"y\",\"open"}}, "readcsv $v $l", "$v", "x\"y\r\nopen\r\n"},
        {{{"$l", QString::fromUtf8("a\0b\tc", 5)}}, "readcsv $v $l", "$v", "a\r\nb\r\nc\r\n"},
        {{{"$l", ""}}, "readcsv $v $l", "$v", ""},
        {{{"$t", "a\r\nb c\r\nd\"e"}}, "writecsv $v $t", "$v", "a,\"b c\",\"d\"\"e\""},
        {{{"$t", "a\r\n\r\nb"}}, "writecsv $v $t", "$v", "a,,b"},
        {{{"$t", "\r\n"}}, "writecsv $v $t", "$v", "\"\""},
        {{{"$t", ""}}, "writecsv $v $t", "$v", ""},
    });
}

// A line of values that is all separators, and a very long one, read in linear time.
TEST_F(TextCommands, ReadsHostileLinesInOnePass)
{
    const QString commas(200'000, u',');
    Set({{"$l", commas}});
    Do(QStringLiteral("readcsv $v $l"));
    // Each comma closes one empty field, which is written as a bare CRLF, so 200,000 commas give
    // 400,000 characters.
    EXPECT_EQ(Var("$v").size(), 2 * (commas.size() - 1) + 2);
    const QString nuls(200'000, QChar(0));
    Set({{"$l", nuls}});
    Do(QStringLiteral("readcsv $v $l"));
    // A line made only of NULs produces no fields at all, so the result is empty.
    EXPECT_EQ(Var("$v"), QString());
}

}  // namespace
}  // namespace kiv::test
