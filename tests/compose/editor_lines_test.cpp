/*
 * Checks WrappedLines against a table of texts, widths and expected lines, then against one huge
 * word. The table shows that width zero leaves paragraphs whole, that a line breaks after the last
 * blank that fits and keeps that blank, that a word longer than the width is cut into width-sized
 * pieces, that empty paragraphs stay, and that U+2029 and U+2028 both split paragraphs.
 */
#include "compose/editor_lines.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(EditorLines, BreaksParagraphsAsTheEditorWrapsThem)
{
    struct Case {
        const char* name;
        QString text;
        int width;
        QStringList lines;
    };
    const Case cases[] = {
        {"no wrapping", "one two three\nfour", 0, {"one two three", "four"}},
        {"after the last blank that fits", "one two three", 8, {"one two ", "three"}},
        {"a blank right at the edge", "abcd efgh", 4, {"abcd ", "efgh"}},
        {"a word longer than the width", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"width one", "ab c", 1, {"a", "b ", "c"}},
        {"empty paragraphs stay", "a\n\nb", 10, {"a", "", "b"}},
        {"non-breaking blanks", QStringLiteral("a\u00a0b"), 10, {"a b"}},
        {"the editor's separators", QStringLiteral("a\u2029b\u2028c"), 10, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrappedLines(c.text, c.width), c.lines);
    }
}

// A hostile paragraph of one long word is cut in one pass.
TEST(EditorLines, CutsAHugeWordAtTheWidth)
{
    const QStringList lines = WrappedLines(QString(5'000'000, u'x'), 70);
    // 5,000,000 = 71,428 × 70 + 40, so there are 71,428 full lines plus a last line of 40
    // characters.
    ASSERT_EQ(lines.size(), 71429);
    EXPECT_EQ(lines.front().size(), 70);
    EXPECT_EQ(lines.back().size(), 5'000'000 % 70);
}

}  // namespace
}  // namespace kiv
