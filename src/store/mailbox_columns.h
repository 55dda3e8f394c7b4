#pragma once

#include "store/mailbox_location.h"
#include "store/message_list_columns.h"

#include <QString>
#include <array>
#include <optional>

namespace kiv {

// A column layout of the message list: the order text and the widths by column number.
struct ColumnLayout {
    QString order;
    std::array<int, kListColumnCount> widths{};

    bool operator==(const ColumnLayout&) const = default;
};

// A mailbox's own layout, kept in [Position] of its ".dat" while Custom is on: ColOrder
// (default "123456") and Col0 to Col8, each width defaulting to the one in `current`.
// Nothing when the mailbox uses the general layout.
std::optional<ColumnLayout> ReadOwnColumns(const MailboxLocation& box, const ColumnLayout& current);

// Writes ColOrder and Col0 to Col8 of a mailbox's own layout, under the mailbox's lock.
bool WriteOwnColumns(const MailboxLocation& box, const ColumnLayout& layout, QString* error = nullptr);

}  // namespace kiv
