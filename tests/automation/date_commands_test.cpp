// The commands on dates and times, under each date format of the settings.
#include "value_command_fixture.h"

#include <QDate>
#include <QRegularExpression>

namespace kiv::test {
namespace {

using DateCommands = ValueCommandTest;

// One row per DateFormat setting: the two dates handed to subdays, written in that setting's
// format, and the QDate pattern getdate's answer must match.
struct FormatCase {
    const char* setting;  // DateFormat; empty: no settings file
    const char* first;
    const char* second;
    const char* today;    // QDate pattern of getdate's answer
};

TEST_F(DateCommands, SubDaysAndGetDateFollowTheDateFormat)
{
    // Worked example: under "0" the dates read day first, so 01/01/2002 and 11/01/2002 are ten
    // days apart; "1" writes the same two days month first. Rows "7" and "" expect the month-first
    // pattern from getdate and still expect ten with the dates given in the other order.
    const FormatCase cases[] = {
        {"0", "01/01/2002", "11/01/2002", "dd/MM/yyyy"},
        {"1", "01/01/2002", "01/11/2002", "MM/dd/yyyy"},
        {"2", "2002/01/01", "2002/01/11", "yyyy/MM/dd"},
        {"7", "01/11/2002", "01/01/2002", "MM/dd/yyyy"},
        {"", "01/11/2002", "01/01/2002", "MM/dd/yyyy"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.setting);
        // Removing the file first keeps one case's setting from leaking into the next; the "" case
        // then runs with no settings file at all.
        QFile::remove(run->environment().settingsFile);
        if (*c.setting)
            WriteSetting(QStringLiteral("DateFormat"), QLatin1String(c.setting));
        // Each case gets a fresh run after its setting is written.
        NewRun();
        Do(QStringLiteral("subdays #d %1 %2").arg(QLatin1String(c.first), QLatin1String(c.second)));
        EXPECT_EQ(Var("#d"), "10");
        EXPECT_EQ(ErrorCode(), 0);
        Do(QStringLiteral("getdate $today"));
        EXPECT_EQ(Var("$today"), QDate::currentDate().toString(QLatin1String(c.today)));
    }
}

TEST_F(DateCommands, SubDaysFallsBackToMailDates)
{
    WriteSetting(QStringLiteral("DateFormat"), QStringLiteral("0"));
    // Worked example for the third row: 18:00 on 1 January to 2 January is six hours, so zero
    // whole days. The mail-date row and both unreadable rows carry 1220, and an unreadable date or
    // the day 32 gives -1.
    Check({
        {{{"$date", "Fri, 11 Jan 2002 18:00:00 +0100"}}, "subdays #d $date 01/01/2002", "#d", "10", 1220},
        {{}, "subdays #d 25/03/2002 01/04/2002", "#d", "7"},
        {{}, "subdays #d \"01/01/2002 18:00\" 02/01/2002", "#d", "0"},
        {{}, "subdays #d nonsense 01/01/2002", "#d", "-1", 1220},
        {{}, "subdays #d 01/01/2002 32/01/2002", "#d", "-1", 1220},
    });
}

TEST_F(DateCommands, GetTimeGivesTheClock)
{
    Do(QStringLiteral("gettime $t"));
    // Two digits for each of hours, minutes and seconds, with nothing before or after.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(Var("$t")).hasMatch()) << Var("$t").toStdString();
}

}  // namespace
}  // namespace kiv::test
