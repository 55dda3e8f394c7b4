/*
 * Formats and parses the program's short date-time text in one of three field orders. The
 * constructor fixes the order and the current year. Parse matches one pattern, assigns the three
 * number fields by that order and widens a short year through ExpandYear. It checks the date with
 * QDate and the time with QTime, returning nothing when either is invalid. Format writes only the
 * date for midnight, which Parse reads back as midnight.
 */
#include "common/date_time_text.h"

#include <QRegularExpression>

namespace kiv {

DateTimeText::Order DateTimeText::OrderFromSetting(int dateFormat)
{
    switch (dateFormat) {
    case 0:
        return Order::DayMonthYear;
    case 2:
        return Order::YearMonthDay;
    default:
        return Order::MonthDayYear;
    }
}

DateTimeText::DateTimeText(Order order, int currentYear)
    : order_(order), currentYear_(currentYear > 0 ? currentYear : QDate::currentDate().year())
{
}

QString DateTimeText::ShortDatePattern() const
{
    switch (order_) {
    case Order::DayMonthYear:
        return QStringLiteral("DD/MM/YYYY");
    case Order::YearMonthDay:
        return QStringLiteral("YYYY/MM/DD");
    case Order::MonthDayYear:
        break;
    }
    return QStringLiteral("MM/DD/YYYY");
}

QString DateTimeText::FormatDate(const QDate& date) const
{
    switch (order_) {
    case Order::DayMonthYear:
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    case Order::YearMonthDay:
        return date.toString(QStringLiteral("yyyy/MM/dd"));
    case Order::MonthDayYear:
        break;
    }
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QString DateTimeText::Format(const QDateTime& when) const
{
    const QString date = FormatDate(when.date());
    if (when.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + when.time().toString(QStringLiteral("HH:mm:ss"));
}

int DateTimeText::ExpandYear(int year, int digits) const
{
    // Three or four digits are taken as written, so "024" is year 24.
    if (digits > 2)
        return year;
    // A two-digit year lands in the hundred years that start 50 years before this one.
    const int pivot = currentYear_ - 50;
    // With the current year 2024 the pivot is 1974: 80 gives 1900 + 80 = 1980, and 5 gives 1905,
    // which is below the pivot and becomes 2005.
    int full = pivot - pivot % 100 + year;
    if (full < pivot)
        full += 100;
    return full;
}

std::optional<QDateTime> DateTimeText::Parse(const QString& text) const
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{1,4})[/.\-](\d{1,2})[/.\-](\d{1,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString a = m.captured(1), b = m.captured(2), c = m.captured(3);
    int year = 0, month = 0, day = 0;
    switch (order_) {
    case Order::DayMonthYear:
        day = a.toInt(), month = b.toInt(), year = ExpandYear(c.toInt(), int(c.size()));
        break;
    case Order::MonthDayYear:
        month = a.toInt(), day = b.toInt(), year = ExpandYear(c.toInt(), int(c.size()));
        break;
    case Order::YearMonthDay:
        year = ExpandYear(a.toInt(), int(a.size())), month = b.toInt(), day = c.toInt();
        break;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    if (!m.hasCaptured(4))
        return QDateTime(date, QTime(0, 0));
    int hour = m.captured(4).toInt();
    const QString meridiem = m.captured(7).toLower();
    if (!meridiem.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13; with no AM or PM the hour must lie
        // in 0 to 23 for QTime to accept it.
        hour = hour % 12 + (meridiem == QLatin1String("pm") ? 12 : 0);
    }
    // Missing seconds read as 0.
    const QTime time(hour, m.captured(5).toInt(), m.captured(6).toInt());
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

}  // namespace kiv
