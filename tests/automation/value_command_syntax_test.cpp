// The syntax errors of the value commands, and their table.
#include "value_command_fixture.h"

#include "automation/value_commands.h"

namespace kiv::test {
namespace {

using ValueCommandSyntax = ValueCommandTest;

// Each line goes through `SyntaxErrorOf`, and its text must match exactly, including each
// command's own capitalisation and wording. Some entries check the upper bound: `dirlist` with
// five parameters and `executeandwait` with three are refused. The last two entries check that an
// undeclared destination and an undeclared source variable each stop with their own message.
TEST_F(ValueCommandSyntax, WrongCountsAndKindsStopWithTheirTexts)
{
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {"inc", "Inc needs 1 parameter"},
        {"addintegers #a", "AddIntegers needs 2 parameters"},
        {"addintegers $a 1", "First parameter for AddIntegers has to be an integer variable (#var)"},
        {"lowercase #a", "Parameter for Lowercase has to be a string variable ($var)"},
        {"not $a", "Parameter for Not has to be a boolean variable (&var)"},
        {"getline $a 1", "GetLine needs 3 parameters"},
        {"readcsv #a x", "First parameter for ReadCSV has to be a string variable ($var)"},
        {"charcount $a x", "First parameter for CharCount has to be an integer variable (#var)"},
        {"fileexists $a x", "First parameter for FileExists has to be a boolean variable (&var)"},
        {"addstrings $a", "AddStrings needs at least 2 parameters"},
        {"addstrings #a b", "First parameter for AddStrings has to be a string variable ($var)"},
        {"dirlist $a", "DirList needs at least 2 parameters"},
        {"dirlist $a b c d e", "DirList needs at least 2 parameters"},
        {"dirlist #a b", "First parameter for DirList has to be a string variable ($var)"},
        {"quotebody", "QuoteBody needs 1 or 2 parameters"},
        {"quotebody #a", "First parameter for QuoteBody has to be a string variable ($var)"},
        {"unquotebody $a b c", "UnquoteBody needs 1 or 2 parameters"},
        {"sin $a", "Trigonometry functions need 2 parameters"},
        {"cos #a 1", "First parameter for a trigonometry function has to be a string variable ($var)"},
        {"subdays #d a", "SubDays needs 3 parameter"},
        {"subdays $d a b", "First parameter for SubDays has to be an integer variable (#var)"},
        {"execute", "Execute needs one or two string parameters ($var)"},
        {"executeandwait a b c", "ExecuteAndWait needs one or two string parameters ($var)"},
        {"messagebox a b", "MessageBox needs only one string parameter ($var)"},
        {"playsound", "PlaySound needs only one string parameter ($var)"},
        {"deletefile a b", "DeleteFile only needs one string parameter ($var)"},
        {"wait", "Wait only needs one integer parameter (#var)"},
        {"appendtofile", "AppendToFile only needs one boolean parameter (AppendToFile &var/true/false)"},
        {"copytoclipboard", "CopyToClipboard only needs one string parameter ($var)"},
        {"pastefromclipboard", "PasteFromClipboard only needs one string parameter ($var)"},
        {"pastefromclipboard #a", "Parameter for PasteFromClipboard has to be a string variable ($var)"},
        {"inputbox $a", "InputBox needs at least 2, and at most 3 parameters."},
        {"inputbox #a b", "First parameter for InputBox has to be a string variable ($var)"},
        {"savebody $never file", "Destination variable not previously declared"},
        {"addstrings $a $undeclared", "Variable not previously declared: $undeclared"},
    };
    // The failing line is streamed with the failure, so a mismatch names the command that produced
    // it.
    for (const auto& c : cases)
        EXPECT_EQ(SyntaxErrorOf(QLatin1String(c.line)), QLatin1String(c.text)) << c.line;
}

// Both lists are sorted and then compared whole, so a missing word, an extra word or a word listed
// twice in the table all make them differ.
TEST(ValueCommandTable, HoldsEveryWordOnce)
{
    // Splitting on single spaces relies on exactly one space between words, including across the
    // joined string literals.
    const QStringList words = QStringLiteral(
        "addstrings substrings lowercase uppercase trim trimlines insertstring chopstring char stringpos charcount "
        "extractname extractemail quotebody unquotebody appendbody linecount getline linepos insertline readcsv "
        "writecsv inc dec addintegers subintegers multiply divide random isnumber and or xor not isboolean sin cos "
        "tan getdate gettime subdays openbody savebody appendtofile deletefile fileexists filesize dirlist "
        "refreshmailboxes copytoclipboard pastefromclipboard execute executeandwait messagebox beep playsound wait "
        "inputbox").split(u' ');
    QStringList table;
    for (const ScriptCommand& command : ValueCommands())
        table.append(QLatin1String(command.word));
    table.sort();
    QStringList expected = words;
    expected.sort();
    EXPECT_EQ(table, expected);
}

}  // namespace
}  // namespace kiv::test
