/*
 * Checks QuoteLines, which puts the quote text before each line and, when wrap is set, splits
 * lines to fit the width.
 */
#include "compose/quote_lines.h"

#include "compose/compose_test_support.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

struct QuoteCase {
    const char* name;
    QStringList lines;
    const char* quote;
    bool wrap;
    int width;
    QStringList expected;
};

TEST(QuoteLinesTest, QuotesAndWrapsAtEveryWidth)
{
    // Quote text longer than ten characters is cut to ten. A piece breaks after the last blank or
    // dash that keeps it, trailing blank included, within the width, and otherwise exactly at the
    // width. Each line carries at least one character however small the width. Continuation lines
    // repeat the new mark plus the line's old marks, at most five in all.
    const QuoteCase cases[] = {
        {"no wrap", test::Lines({"a long line stays whole", ""}), ">", false, 5,
         test::Lines({">a long line stays whole", ">"})},
        {"quote text cut to ten", test::Lines({"x"}), "12345678901", false, 70, test::Lines({"1234567890x"})},
        {"quoted twice before", test::Lines({">>aaaa bbbb cccc dddd eeee"}), ">", true, 12,
         test::Lines({">>>aaaa ", ">>>bbbb ", ">>>cccc ", ">>>dddd eeee"})},
        {"quoted twice before, at 20", test::Lines({">>The quick brown fox jumps over the lazy dog"}), ">", true, 20,
         test::Lines({">>>The quick brown ", ">>>fox jumps over ", ">>>the lazy dog"})},
        {"width 1", test::Lines({"abc"}), ">", true, 1, test::Lines({">a", ">b", ">c"})},
        {"width 2", test::Lines({"abc"}), ">", true, 2, test::Lines({">a", ">b", ">c"})},
        {"width 0", test::Lines({"ab"}), ">", true, 0, test::Lines({">a", ">b"})},
        {"prefix longer than width", test::Lines({"xyz"}), "ab", true, 1, test::Lines({"abx", "aby", "abz"})},
        {"two-character quote text", test::Lines({"one two three four"}), "> ", true, 10,
         test::Lines({"> one two ", "> three ", "> four"})},
        {"breaks after dashes", test::Lines({"aa-bb"}), ">", true, 5, test::Lines({">aa-", ">bb"})},
        {"no break character", test::Lines({"abcdefg"}), ">", true, 4, test::Lines({">abc", ">def", ">g"})},
        {"at most five repeated", test::Lines({">>>>>>aaaa bbbb"}), ">", true, 10,
         test::Lines({">>>>>>>aaa", ">>>>>a ", ">>>>>bbbb"})},
        {"short lines", test::Lines({"", "fits"}), ">", true, 70, test::Lines({">", ">fits"})},
        {"empty quote text", test::Lines({"abc"}), "", true, 0, test::Lines({"a", "b", "c"})},
    };
    for (const QuoteCase& c : cases)
        EXPECT_EQ(QuoteLines(c.lines, QString::fromUtf8(c.quote), c.wrap, c.width), c.expected) << c.name;
}

TEST(QuoteLinesTest, AHugeLineWrapsInLinearTime)
{
    const QString word = QStringLiteral("word ");
    const QString line = word.repeated(400'000);  // 2 MB
    // With 400,000 words, a wrap that rescans the rest of the line for each piece would be too
    // slow. Summing piece sizes minus their ">" proves no character was lost or added.
    const QStringList out = QuoteLines({line}, QStringLiteral(">"), true, 70);
    qsizetype total = 0;
    for (const QString& piece : out) {
        EXPECT_LE(piece.size(), 70);
        EXPECT_TRUE(piece.startsWith(u'>'));
        total += piece.size() - 1;
    }
    EXPECT_EQ(total, line.size());
}

}  // namespace
}  // namespace kiv
