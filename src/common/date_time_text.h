#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace kiv {

// Date-time text as the program writes it into indexes and lists: the short date in the
// order the `DateFormat` setting picks, a blank and the time. The time is left out when it
// is exactly midnight. A two-digit year reads as the year within the hundred years that
// start 50 years before the current one.
class DateTimeText {
public:
    enum class Order { DayMonthYear, MonthDayYear, YearMonthDay };

    // 0 gives DD/MM/YYYY, 2 gives YYYY/MM/DD, anything else MM/DD/YYYY.
    static Order OrderFromSetting(int dateFormat);

    explicit DateTimeText(Order order = Order::MonthDayYear, int currentYear = 0);

    Order order() const { return order_; }
    QString ShortDatePattern() const;  // "DD/MM/YYYY" and the like

    QString Format(const QDateTime& when) const;
    QString FormatDate(const QDate& date) const;
    std::optional<QDateTime> Parse(const QString& text) const;

private:
    int ExpandYear(int year, int digits) const;

    Order order_;
    int currentYear_;
};

}  // namespace kiv
