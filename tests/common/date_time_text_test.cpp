/*
 * Checks kiv::DateTimeText, which formats and parses dates and times in one of three field orders
 * picked from a numeric setting. The constructor's second argument is the reference year that
 * decides the century of a two-digit year.
 */
#include "common/date_time_text.h"

#include <gtest/gtest.h>

using kiv::DateTimeText;
using Order = DateTimeText::Order;

TEST(DateTimeText, SettingPicksTheOrder)
{
    EXPECT_EQ(DateTimeText(DateTimeText::OrderFromSetting(0)).ShortDatePattern(), "DD/MM/YYYY");
    EXPECT_EQ(DateTimeText(DateTimeText::OrderFromSetting(1)).ShortDatePattern(), "MM/DD/YYYY");
    EXPECT_EQ(DateTimeText(DateTimeText::OrderFromSetting(2)).ShortDatePattern(), "YYYY/MM/DD");
    // Setting 7 falls back to month first, the same as 1.
    EXPECT_EQ(DateTimeText(DateTimeText::OrderFromSetting(7)).ShortDatePattern(), "MM/DD/YYYY");
}

TEST(DateTimeText, FormatsAndParsesEachOrder)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(13, 5, 9));
    const struct {
        Order order;
        const char* text;
    } cases[] = {{Order::DayMonthYear, "04/03/2026 13:05:09"},
                 {Order::MonthDayYear, "03/04/2026 13:05:09"},
                 {Order::YearMonthDay, "2026/03/04 13:05:09"}};
    for (const auto& c : cases) {
        const DateTimeText text(c.order, 2026);
        EXPECT_EQ(text.Format(when), c.text);
        // Parse returns an optional, so comparing it with a QDateTime checks both that it holds a
        // value and what that value is.
        EXPECT_EQ(text.Parse(c.text), when) << c.text;
    }
}

TEST(DateTimeText, MidnightLeavesOutTheTime)
{
    const DateTimeText text(Order::DayMonthYear, 2026);
    EXPECT_EQ(text.Format(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), "02/01/2026");
    EXPECT_EQ(text.Parse("02/01/2026"), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
}

TEST(DateTimeText, TwoDigitYearsPivotFiftyYearsBack)
{
    const DateTimeText text(Order::DayMonthYear, 2026);
    const struct {
        const char* text;
        int year;
    } cases[] = {{"01/01/26", 2026}, {"01/01/76", 1976}, {"01/01/99", 1999}, {"01/01/00", 2000}, {"01/01/75", 2075}};
    for (const auto& c : cases)
        EXPECT_EQ(text.Parse(c.text)->date().year(), c.year) << c.text;
}

TEST(DateTimeText, ReadsTwelveHourTimes)
{
    const DateTimeText text(Order::MonthDayYear, 2026);
    EXPECT_EQ(text.Parse("12/31/2025 1:02:03 PM"), QDateTime(QDate(2025, 12, 31), QTime(13, 2, 3)));
    // 12 AM maps to hour 0 and 1 PM to hour 13.
    EXPECT_EQ(text.Parse("12/31/2025 12:00:00 AM"), QDateTime(QDate(2025, 12, 31), QTime(0, 0)));
}

TEST(DateTimeText, RejectsWhatIsNotADate)
{
    const DateTimeText text(Order::DayMonthYear, 2026);
    // 31/02 is no day, 13 is no month in day-first order and 25 is no hour, so each must give an
    // empty optional.
    for (const char* bad : {"", "yesterday", "31/02/2026", "01/13/2026", "01/01/2026 25:00:00", "1.2"})
        EXPECT_FALSE(text.Parse(bad).has_value()) << bad;
}
