/*
 * Checks HTMLToText, which turns lines of HTML into plain lines. The table shows input lines
 * joined with blanks, and p, br, div, td and li tags breaking lines in any letter case. Other tags
 * are dropped, entities are decoded and a lone '<' stays text. When headers are kept, a leading
 * header block up to its first empty line passes through unchanged. The last line of each result
 * ends in a blank.
 */
#include "compose/html_to_text.h"

#include "compose/compose_test_support.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

struct HtmlCase {
    const char* name;
    QStringList html;
    bool keepHeaders;
    QStringList expected;
};

TEST(HTMLToTextTest, BreaksLinesAtTheirTagsAndDropsTheRest)
{
    const HtmlCase cases[] = {
        {"paragraph and break", test::Lines({"<html><body><p>Hello<br>World</p></body></html>"}), false,
         test::Lines({"Hello", "World "})},
        {"lines join with blanks", test::Lines({"Hello", "World\r"}), false, test::Lines({"Hello World  "})},
        {"upper case", test::Lines({"<P>one<BR>two<P class=x>three"}), false,
         test::Lines({"one", "two", "", "three "})},
        {"divisions and cells", test::Lines({"<div>a</div><table><tr><td>1</td><td>2</td></tr></table>"}), false,
         test::Lines({"a", "", "1", "2 "})},
        {"list items", test::Lines({"<ul><li>x<li>y</ul>"}), false, test::Lines({"x", "y "})},
        {"entities", test::Lines({"a &amp; b &lt;c&gt; &#233;"}), false, test::Lines({"a & b <c> \u00e9 "})},
        {"unclosed tag stays", test::Lines({"a <b>c</b> < d"}), false, test::Lines({"a c < d "})},
        {"headers kept", test::Lines({"From: a", "Subject: <b>", "", "<div>x</div>y"}), true,
         test::Lines({"From: a", "Subject: <b>", "", " x", "y "})},
        {"no header block", test::Lines({"", "<p>x"}), true, test::Lines({"x "})},
    };
    for (const HtmlCase& c : cases)
        EXPECT_EQ(HTMLToText(c.html, c.keepHeaders), c.expected) << c.name;
}

TEST(HTMLToTextTest, ManyOpenBracketsWithoutCloseRunInLinearTime)
{
    const QString text = QStringLiteral("<br").repeated(300'000);
    // The first break starts a line; with no ">" anywhere the rest is text.
    EXPECT_EQ(HTMLToText({text}, false), QStringList{text + u' '});
}

}  // namespace
}  // namespace kiv
