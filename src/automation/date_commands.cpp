// The commands on dates and times.
#include "automation/value_command_groups.h"
#include "common/date_time_text.h"
#include "common/ini_file.h"
#include "mime/header_routines.h"

#include <array>

namespace kiv {

namespace {

constexpr qint64 kDayMSecs = 24 * 60 * 60 * 1000;

// The date format the user picked in the settings, read at the moment of use.
DateTimeText ProgramDateText(const ScriptRun& run)
{
    const IniFile settings = IniFile::Load(run.environment().settingsFile);
    const int setting = settings.ReadInteger(QStringLiteral("Program"), QStringLiteral("DateFormat"), 1);
    return DateTimeText(DateTimeText::OrderFromSetting(setting), QDate::currentDate().year());
}

void GetDate(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 1, VarKind::String, QStringLiteral("GetDate"));
    run.DirectSet(params[0], ProgramDateText(run).FormatDate(QDate::currentDate()));
}

void GetTime(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 1, VarKind::String, QStringLiteral("GetTime"));
    run.DirectSet(params[0], QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

// Milliseconds on a calendar without clock changes, so that every day has the same length.
qint64 CalendarMSecs(const QDateTime& when)
{
    return when.date().toJulianDay() * kDayMSecs + when.time().msecsSinceStartOfDay();
}

// A date in the program's format or, failing that (error 1220), a mail date as written.
std::optional<qint64> ScriptDate(ScriptRun& run, const DateTimeText& format, const QString& text)
{
    if (const std::optional<QDateTime> date = format.Parse(text))
        return CalendarMSecs(*date);
    run.SetError(1220, QStringLiteral("Invalid date parameter"));
    const ParsedDate mailDate = ParseDate(text);
    if (!mailDate.valid())
        return std::nullopt;
    return CalendarMSecs(mailDate.dateTime);
}

void SubDays(ScriptRun& run, const ScriptParams& params)
{
    if (params.size() != 3)
        ScriptSyntax(QStringLiteral("SubDays needs 3 parameter"));
    CheckKind(params, 0, VarKind::Integer, QStringLiteral("SubDays"));
    run.CreateVar(params[0]);
    const DateTimeText format = ProgramDateText(run);
    const std::optional<qint64> first = ScriptDate(run, format, run.GetValue(params[1]));
    const std::optional<qint64> second = first ? ScriptDate(run, format, run.GetValue(params[2])) : std::nullopt;
    if (!second) {
        run.DirectSet(params[0], QStringLiteral("-1"));
        return;
    }
    run.DirectSet(params[0], QString::number(std::abs(*first - *second) / kDayMSecs));
}

constexpr std::array kCommands{
    ScriptCommand{"getdate", GetDate},
    ScriptCommand{"gettime", GetTime},
    ScriptCommand{"subdays", SubDays},
};

}  // namespace

std::span<const ScriptCommand> DateCommands() { return kCommands; }

}  // namespace kiv
