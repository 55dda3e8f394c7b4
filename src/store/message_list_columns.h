#pragma once

#include "store/index_item.h"

#include <QString>
#include <array>
#include <vector>

namespace kiv {

// The columns of the message list. A column keeps its number whatever its place on screen:
// 0 Subject, 1 From, 2 Date, 3 Size, 4 To, 5 Priority, 6 to 8 the user columns. Order texts
// name them by digit (number + 1), visible columns only, in display order.
inline constexpr int kListColumnCount = 9;
inline constexpr int kSubjectColumn = 0;
inline constexpr int kFromColumn = 1;
inline constexpr int kDateColumn = 2;
inline constexpr int kSizeColumn = 3;
inline constexpr int kToColumn = 4;
inline constexpr int kPriorityColumn = 5;
inline constexpr int kFirstUserColumn = 6;

inline const QString kDefaultColumnOrder = QStringLiteral("125346");

int DefaultColumnWidth(int column);

// The header title of a column; a user column shows its header name, a long one cut to 16
// characters and "...", or "Custom n" when it has none.
QString ColumnTitle(int column, const std::array<QString, 3>& userColumns);

// The columns of an order text: the visible ones in display order, then the hidden ones.
// An empty text or "0" shows Subject, From, Date, Size, To and Priority.
struct ColumnOrder {
    std::vector<int> visible;
    std::vector<int> hidden;
};
ColumnOrder ParseColumnOrder(const QString& text);

// The order text of the visible columns, left to right.
QString ColumnOrderText(const std::vector<int>& visibleColumns);

// The last cell clicked, as an assistant made from it sees it: a header name and its value.
// The size column stands for the sender, as there is no header of the size.
struct ClickedCell {
    QString header;
    QString value;
};
ClickedCell CellHeaderAndValue(const IndexItem& item, int column, const std::array<QString, 3>& userColumns);

}  // namespace kiv
