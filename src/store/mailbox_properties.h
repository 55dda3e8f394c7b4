#pragma once

#include "store/mailbox_location.h"

#include <QString>
#include <array>

namespace kiv {

// The settings of one mailbox that its properties window edits: its own list columns, kept
// in [Position] of its ".dat", and its password (see mailbox_password.h).

// The list columns by digit: Subject (1), From, Date, Size, To, Priority, Custom 1 to 3 (9).
constexpr int kListColumns = 9;
using ColumnChoice = std::array<bool, kListColumns>;  // [0] is column 1

struct MailboxColumns {
    bool custom = false;  // the mailbox has its own columns
    QString order;        // the column digits in their order
};

// `Custom` and `ColOrder` of the ".dat"; the order is `defaultOrder` when it has none.
MailboxColumns ReadMailboxColumns(const QString& datPath, const QString& defaultOrder);

// Which columns an order shows.
ColumnChoice ShownColumns(const QString& order);

// The order after a choice of columns: the old order with the missing digits 1 to 9 added at
// its end, less the digits of the columns not chosen.
QString NewColumnOrder(const QString& oldOrder, const ColumnChoice& shown);

// Writes the columns and the password (protection off when it is empty) under the mailbox's
// lock; false with the reason in *error.
bool WriteMailboxProperties(const MailboxLocation& box, const MailboxColumns& columns, const QString& password,
                            QString* error = nullptr);

// Compares a typed password with the mailbox's under its lock (the check may rewrite the ".dat").
bool CheckMailboxPasswordLocked(const MailboxLocation& box, const QString& typed);

}  // namespace kiv
