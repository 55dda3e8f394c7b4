/*
 * Gives the fixed facts of the message list's columns: default widths and titles by column number,
 * and the conversion between order texts and the lists of visible and hidden columns. It also
 * gives the header name and value that a clicked cell stands for.
 */
#include "store/message_list_columns.h"

#include "store/mailbox_text.h"

namespace kiv {
namespace {

// Indexed by column number; DefaultColumnWidth gives 80 for any number outside 0 to 8.
constexpr std::array<int, kListColumnCount> kWidths{130, 120, 70, 50, 110, 56, 80, 80, 80};
const std::array<QString, kFirstUserColumn> kTitles{QStringLiteral("Subject"), QStringLiteral("From"),
                                                    QStringLiteral("Date"),    QStringLiteral("Size"),
                                                    QStringLiteral("To"),      QStringLiteral("Priority")};
constexpr qsizetype kLongestUserTitle = 16;

}  // namespace

int DefaultColumnWidth(int column)
{
    return column >= 0 && column < kListColumnCount ? kWidths[static_cast<size_t>(column)] : 80;
}

QString ColumnTitle(int column, const std::array<QString, 3>& userColumns)
{
    if (column >= 0 && column < kFirstUserColumn)
        return kTitles[static_cast<size_t>(column)];
    const int user = column - kFirstUserColumn;
    // Columns 6 to 8 map to user names 0 to 2; e.g. column 7 with no name gives "Custom 2", and a
    // 20-character name shows its first 16 characters followed by "...".
    const QString name = userColumns[static_cast<size_t>(user)];
    if (name.isEmpty())
        return QStringLiteral("Custom %1").arg(user + 1);
    return name.size() > kLongestUserTitle ? name.left(kLongestUserTitle) + QStringLiteral("...") : name;
}

ColumnOrder ParseColumnOrder(const QString& text)
{
    // Each character is read as one digit. Digits outside 1 to 9, non-digits (digitValue -1) and
    // repeats are skipped, so "1123x" shows columns 0, 1 and 2. Every column not seen goes to
    // hidden in number order, so "125346" gives visible 0,1,4,2,3,5 and hidden 6,7,8.
    const QString digits = text.isEmpty() || text == QStringLiteral("0") ? QStringLiteral("123456") : text;
    ColumnOrder order;
    std::array<bool, kListColumnCount> seen{};
    for (QChar digit : digits) {
        const int column = digit.digitValue() - 1;
        if (column < 0 || column >= kListColumnCount || seen[static_cast<size_t>(column)])
            continue;
        seen[static_cast<size_t>(column)] = true;
        order.visible.push_back(column);
    }
    for (int column = 0; column < kListColumnCount; ++column) {
        if (!seen[static_cast<size_t>(column)])
            order.hidden.push_back(column);
    }
    return order;
}

ClickedCell CellHeaderAndValue(const IndexItem& item, int column, const std::array<QString, 3>& userColumns)
{
    switch (column) {
    case kSubjectColumn:
        return {QStringLiteral("Subject"), item.subject()};
    case kDateColumn:
        return {QStringLiteral("Date"), item.date()};
    case kToColumn:
        return {QStringLiteral("To"), item.to()};
    case kPriorityColumn:
        return {QStringLiteral("X-Priority"), item.priority()};
    case kFromColumn:
    case kSizeColumn:
        return {QStringLiteral("From"), ExtractAddress(item.from())};
    default:
        break;
    }
    // Only the user columns should reach this; the clamp keeps any other number inside the three
    // names.
    const int user = std::clamp(column - kFirstUserColumn, 0, 2);
    return {userColumns[static_cast<size_t>(user)], item.userColumn(user)};
}

QString ColumnOrderText(const std::vector<int>& visibleColumns)
{
    QString text;
    // Inverse of ParseColumnOrder for the visible columns: 0, 1, 4 gives "125".
    for (int column : visibleColumns)
        text += QString::number(column + 1);
    return text;
}

}  // namespace kiv
