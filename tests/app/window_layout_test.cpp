/*
 * Checks how window and column geometry is read from and written to an IniFile section, and how
 * new windows are placed. A saved rectangle is pulled back inside the work area, and a missing one
 * is centred at its default size. Cascading steps a window down and right unless that would leave
 * the work area, and column widths fall back to defaults.
 */
#include "common/ini_file.h"
#include "app/window_layout.h"

#include <gtest/gtest.h>

using namespace kiv;

TEST(WindowLayout, LoadKeepsTheWindowInsideTheWorkArea)
{
    // With a 1000 by 700 work area and a 400 by 300 default, an empty file centres the window at
    // (1000-400)/2 = 300 and (700-300)/2 = 200. A window at 900,600 sized 500 by 400 would end at
    // 1400,1000, so it is moved back to 500,300. One larger than the area is cut to the area
    // itself.
    const QRect work(0, 0, 1000, 700);
    const struct {
        const char* ini;
        QRect expected;
    } cases[] = {
        {"", QRect(300, 200, 400, 300)},                                             // centred, own size
        {"[W]\nLeft=10\nTop=20\nWidth=500\nHeight=400\n", QRect(10, 20, 500, 400)},  // as saved
        {"[W]\nLeft=900\nTop=600\nWidth=500\nHeight=400\n", QRect(500, 300, 500, 400)},
        {"[W]\nLeft=-50\nTop=-9\nWidth=2000\nHeight=900\n", QRect(0, 0, 1000, 700)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadWindowPosition(IniFile::FromText(c.ini), "W", QSize(400, 300), work), c.expected) << c.ini;
}

TEST(WindowLayout, SaveAndCascade)
{
    IniFile ini;
    SaveWindowPosition(ini, "EditWindow", QRect(1, 2, 3, 4));
    // Keys come out in the order Left, Width, Top, Height, not in the rectangle's own order.
    EXPECT_EQ(ini.ToLines(), (QStringList{"[EditWindow]", "Left=1", "Width=3", "Top=2", "Height=4"}));
    const QRect work(0, 0, 800, 600);
    // Cascading moves by 24 in each direction. From x=490 the step would put the right edge at
    // 490+24+300 = 814, past 800, so the window stays where it was.
    EXPECT_EQ(CascadedPosition(QRect(10, 10, 300, 200), work), QRect(34, 34, 300, 200));
    EXPECT_EQ(CascadedPosition(QRect(490, 10, 300, 200), work), QRect(490, 10, 300, 200));
}

TEST(WindowLayout, DefaultMainWindow)
{
    // On 1280 wide, the 800-wide window has 240 on each side.
    EXPECT_EQ(DefaultMainWindowGeometry(QSize(1280, 1024)), QRect(240, 181, 800, 661));
    EXPECT_EQ(DefaultMainWindowGeometry(QSize(800, 600)), QRect(5, 5, 790, 560));
}

TEST(WindowLayout, ColumnWidths)
{
    const IniFile ini = IniFile::FromText("[Mailboxes]\nCol0=100\nCol1=0\nCol2=abc\n");
    // The expectations fit the first column taking what the others leave of the total, never below
    // zero: 200-0-30 = 170, 50-0-30 = 20, and 10-40 gives 0. A saved 0 is kept, and the unreadable
    // abc falls back to the default 30.
    EXPECT_EQ(LoadColumnWidths(ini, "Mailboxes", {50, 40, 30}, 200), (std::vector<int>{170, 0, 30}));
    EXPECT_EQ(LoadColumnWidths(ini, "Mailboxes", {50, 40, 30}, 50), (std::vector<int>{20, 0, 30}));
    EXPECT_EQ(LoadColumnWidths(ini, "Other", {50, 40}, 10), (std::vector<int>{0, 40}));
    IniFile out;
    SaveColumnWidths(out, "MiniAddressList", {7, 8});
    EXPECT_EQ(out.ToLines(), (QStringList{"[MiniAddressList]", "Col0=7", "Col1=8"}));
}
