/*
 * Checks QuoteHtml, which renders quoted lines as an HTML block with one colour per quote depth,
 * and QuoteLevel, which computes that depth.
 */
#include "compose/quote_html.h"

#include "compose/compose_test_support.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Level colours holding these values are looked up in the look's palette instead of being written
// out directly.
constexpr int kSystemWindowText = static_cast<qint32>(0x80000008);
constexpr int kSystemInfoText = static_cast<qint32>(0x80000017);

TEST(QuoteHtmlTest, ColoursEachLevelWithSystemColoursFromThePalette)
{
    QuoteLook look;
    look.textRgb = 0xeeeeee;  // light text on a dark editor
    look.levelColours = {kSystemWindowText, 0x0000ff, kSystemInfoText, 0x00ff00, 0x123456};
    // Only WindowText is in the palette, so level 1 gets #dddddd, while level 3 asks for a missing
    // entry and falls back to the text colour.
    look.palette = {{SystemColour::WindowText, 0xdddddd}};
    const QStringList lines{QStringLiteral("On Monday Bob wrote:  "), QStringLiteral(">one & two"),
                            QStringLiteral(">>two"), QStringLiteral(">>>three"), QStringLiteral(">>>>>>>six")};
    // Plain colours are written with low and high bytes swapped, 0x0000ff as #ff0000 and 0x123456
    // as #563412. Seven marks cap at level 5, trailing blanks go, and some blanks become &nbsp;.
    EXPECT_EQ(QuoteHtml(lines, QStringLiteral(">"), look),
              QStringLiteral("<html><body><font size=\"+0\" color=\"#eeeeee\">\n"
                             "<font color=\"#eeeeee\">On Monday Bob wrote:</font><br>\n"
                             "<font color=\"#dddddd\">&#62;one &#38;&nbsp;two</font><br>\n"
                             "<font color=\"#ff0000\">&#62;&#62;two</font><br>\n"
                             "<font color=\"#eeeeee\">&#62;&#62;&#62;three</font><br>\n"
                             "<font color=\"#563412\">&#62;&#62;&#62;&#62;&#62;&#62;&#62;six</font><br>\n"
                             "<br></font></body></html>"));
}

TEST(QuoteHtmlTest, ItalicsAndRoomAboveTheQuote)
{
    QuoteLook look;
    look.italic = true;
    look.cursorBelow = false;
    // With cursorBelow off, two breaks make room above the quote; the level 2 line takes the
    // default colour #800000.
    EXPECT_EQ(QuoteHtml({QStringLiteral("> > x")}, QStringLiteral("> "), look),
              QStringLiteral("<html><body><font size=\"+0\" color=\"#000000\">\n<br><br>\n<i>\n"
                             "<font color=\"#800000\">&#62;&nbsp;&#62;&nbsp;x</font><br>\n"
                             "</i>\n<br></font></body></html>"));
}

TEST(QuoteHtmlTest, LevelIsTheHighestRepeatUpToFive)
{
    const struct {
        const char* line;
        const char* quote;
        int level;
    } cases[] = {{"plain", ">", 0}, {">a", ">", 1}, {">>>>>>>a", ">", 5}, {"> > a", ">", 1},
                 {"> > a", "> ", 2}, {"anything", "", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QuoteLevel(QString::fromUtf8(c.line), QString::fromUtf8(c.quote)), c.level) << c.line;
}

}  // namespace
}  // namespace kiv
