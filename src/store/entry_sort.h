#pragma once

#include "common/date_time_text.h"
#include "store/index_file.h"

#include <QByteArrayView>
#include <vector>

namespace kiv {

// The order of the entries sorted by a list column (see message_list_columns.h): element i
// is the row that goes to place i. Texts compare by the locale, ignoring case; dates as date-times and
// sizes as integers, and a date or size that cannot be read sorts before every readable one.
// Equal entries keep their order. Each entry's key is worked out once, before sorting.
std::vector<int> SortedEntryOrder(const IndexEntries& entries, int column, bool ascending,
                                  const DateTimeText& dates);

// The sort keys of dates and sizes; kUnreadableKey for text that does not read.
inline constexpr qint64 kUnreadableKey = std::numeric_limits<qint64>::min();
qint64 DateSortKey(QByteArrayView text, const DateTimeText& dates);
qint64 SizeSortKey(QByteArrayView text);

}  // namespace kiv
