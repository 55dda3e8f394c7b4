/*
 * Works out the display order of index entries for one list column. Date and size columns get one
 * 64-bit key per entry: seconds counted from Julian day zero for dates, and the integer itself for
 * sizes. Text that fails to read gets kUnreadableKey, the smallest qint64. All other columns get a
 * collator key of the case-folded text. KeysOf pairs each key with its row in one pass, and
 * OrderOfKeys stable-sorts those pairs and returns only the rows.
 */
#include "store/entry_sort.h"

#include "store/message_list_columns.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

namespace kiv {
namespace {

constexpr qint64 kSecondsPerDay = 86400;

IndexText TextOf(int column)
{
    // The column number is used unchecked as the IndexText of the same value.
    return static_cast<IndexText>(column);
}

// Reads `count` decimal digits starting at `from`. Any non-digit returns false and leaves `*value`
// untouched. The caller must already have checked that the text is long enough.
bool ReadDigits(QByteArrayView text, qsizetype from, qsizetype count, int* value)
{
    int result = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    *value = result;
    return true;
}

qint64 KeyOf(const QDate& date, int hour, int minute, int second)
{
    // For example, day 2460000 at 01:02:03 gives 2460000 * 86400 + 3723. Keys therefore order like
    // date-times, down to the second.
    return date.toJulianDay() * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

// The form the program writes: two-digit day and month and a four-digit year in the
// order in force, "/" between, and an optional " HH:MM:SS". Nothing for any other form.
std::optional<qint64> WrittenFormKey(QByteArrayView text, DateTimeText::Order order)
{
    const bool yearFirst = order == DateTimeText::Order::YearMonthDay;
    // The slashes sit at positions 2 and 5 for day-first or month-first text, and at 4 and 7 for
    // year-first text. Only lengths 10 (date only) and 19 (date and time) can pass.
    const qsizetype firstSlash = yearFirst ? 4 : 2;
    if ((text.size() != 10 && text.size() != 19) || text[firstSlash] != '/' || text[firstSlash + 3] != '/')
        return std::nullopt;
    int year = 0, a = 0, b = 0;
    const bool digits = yearFirst ? ReadDigits(text, 0, 4, &year) && ReadDigits(text, 5, 2, &a) && ReadDigits(text, 8, 2, &b)
                                  : ReadDigits(text, 0, 2, &a) && ReadDigits(text, 3, 2, &b) && ReadDigits(text, 6, 4, &year);
    if (!digits)
        return std::nullopt;
    // Only DayMonthYear reads the first two-digit field as the day; every other order reads `a` as
    // the month. For example, "31/12/2023" under DayMonthYear gives a=31, b=12 and QDate(2023, 12,
    // 31).
    const QDate date = order == DateTimeText::Order::DayMonthYear ? QDate(year, b, a) : QDate(year, a, b);
    if (!date.isValid())
        return std::nullopt;
    if (text.size() == 10)
        return KeyOf(date, 0, 0, 0);
    int hour = 0, minute = 0, second = 0;
    // The time must be " HH:MM:SS" at fixed positions and must be a valid time. Otherwise nothing
    // is returned, and DateSortKey falls back to the general parser.
    if (text[10] != ' ' || text[13] != ':' || text[16] != ':' || !ReadDigits(text, 11, 2, &hour) ||
        !ReadDigits(text, 14, 2, &minute) || !ReadDigits(text, 17, 2, &second) || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return KeyOf(date, hour, minute, second);
}

template <typename Key>
struct Keyed {
    Key key;
    int row;
};

// Element i of the result is the row whose key comes i-th.
template <typename Key, typename Less>
std::vector<int> OrderOfKeys(std::vector<Keyed<Key>> keyed, bool ascending, Less less)
{
    // Descending order swaps the comparison arguments rather than reversing the result, so equal
    // keys keep their original row order in both directions.
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) { return less(x.key, y.key); });
    else
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) { return less(y.key, x.key); });
    std::vector<int> order(keyed.size());
    std::transform(keyed.begin(), keyed.end(), order.begin(), [](const auto& k) { return k.row; });
    return order;
}

template <typename Key, typename MakeKey>
std::vector<Keyed<Key>> KeysOf(const IndexEntries& entries, MakeKey make)
{
    std::vector<Keyed<Key>> keyed;
    keyed.reserve(entries.size());
    int row = 0;
    for (const IndexItem& item : entries)
        keyed.push_back({make(item), row++});
    return keyed;
}

}  // namespace

qint64 DateSortKey(QByteArrayView text, const DateTimeText& dates)
{
    if (text.isEmpty())
        return kUnreadableKey;
    // This fixed-form path reads the program's own dates straight from the bytes, without building
    // a QString or calling the general parser.
    if (const std::optional<qint64> key = WrittenFormKey(text, dates.order()))
        return *key;
    const std::optional<QDateTime> when = dates.Parse(QString::fromUtf8(text));
    if (!when)
        return kUnreadableKey;
    const QTime time = when->time();
    // Milliseconds of the parsed value are dropped; only the date and whole seconds count.
    return KeyOf(when->date(), time.hour(), time.minute(), time.second());
}

qint64 SizeSortKey(QByteArrayView text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Surrounding spaces are allowed. Any other character, or a number too large for qint64, gives
    // kUnreadableKey.
    return ok ? value : kUnreadableKey;
}

std::vector<int> SortedEntryOrder(const IndexEntries& entries, int column, bool ascending, const DateTimeText& dates)
{
    const IndexText text = TextOf(column);
    if (column == kDateColumn || column == kSizeColumn) {
        const bool isDate = column == kDateColumn;
        auto key = [&](const IndexItem& item) {
            return isDate ? DateSortKey(item.textUtf8(text), dates) : SizeSortKey(item.textUtf8(text));
        };
        return OrderOfKeys(KeysOf<qint64>(entries, key), ascending, std::less<qint64>());
    }
    // One collator is built per sort and shared by every key.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Folded first, as the collator of the "C" locale compares code points whatever it is told.
    auto key = [&](const IndexItem& item) { return collator.sortKey(item.text(text).toCaseFolded()); };
    // Comparing precomputed sort keys avoids collating the full strings again on each comparison.
    return OrderOfKeys(KeysOf<QCollatorSortKey>(entries, key), ascending,
                       [](const QCollatorSortKey& x, const QCollatorSortKey& y) { return x.compare(y) < 0; });
}

}  // namespace kiv
