/*
 * Table tests for GetTokens, which splits a script line into words, and for TokensToStr, which
 * joins words back into a line.
 */
#include "automation/script_lexer.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

struct LexCase {
    const char* line;
    QStringList words;
};

// The words of lines as the language splits them, including the corners of comments and quotes.
TEST(GetTokens, SplitsLinesIntoWords)
{
    // The cases fix the rules. A quoted word keeps its opening quote and loses the closing one. A
    // brace starts a comment only at the start of a word, and an unclosed one drops the rest of
    // the line. The characters <, ^, ! and = stand alone, and control characters part words as
    // blanks do.
    const LexCase cases[] = {
        {"Set $NewSubject \"Re: \"", {"Set", "$NewSubject", "\"Re: "}},
        {"if #a<#b then Done", {"if", "#a", "<", "#b", "then", "Done"}},
        {"{ note }set $x 1", {"set", "$x", "1"}},
        {"set $x x{y}", {"set", "$x", "x{y}"}},
        {"{ a whole comment line", {}},
        {"set $a {unclosed", {"set", "$a"}},
        {"{a}{b}x", {"{b}x"}},
        {"{a} {b} x", {"x"}},
        {"set $a \"x y\"z", {"set", "$a", "\"x y", "z"}},
        {"set $a \"open to the end", {"set", "$a", "\"open to the end"}},
        {"set $a \"say \\\"hi\\\"\" b", {"set", "$a", "\"say \\\"hi\\\"", "b"}},
        {"set $a \"\"", {"set", "$a", "\""}},
        {"if $a^$b then L", {"if", "$a", "^", "$b", "then", "L"}},
        {"a!=b", {"a", "!", "=", "b"}},
        {"set\x7f$a\x01" "b\tc", {"set", "$a", "b", "c"}},
        {"ab\"cd\"", {"ab\"cd\""}},
        {"   ", {}},
        {":Loop", {":Loop"}},
    };
    for (const LexCase& c : cases)
        EXPECT_EQ(GetTokens(QString::fromUtf8(c.line)), c.words) << c.line;
}

TEST(TokensToStr, FollowsEveryWordWithOneBlank)
{
    // The last word also gets its blank; no words give empty text.
    EXPECT_EQ(TokensToStr({"Set", "$a", "\"x y"}), QStringLiteral("Set $a \"x y "));
    EXPECT_EQ(TokensToStr({}), QString());
}

}  // namespace
}  // namespace kiv
