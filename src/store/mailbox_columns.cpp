/*
 * Reads and writes a mailbox's own message-list column layout in the [Position] section of its
 * ".dat" file. Reading loads the file without a lock. Writing takes the mailbox lock, loads the
 * whole file, changes only the layout keys and saves it back, so the file's other keys are kept.
 */
#include "store/mailbox_columns.h"

#include "common/ini_file.h"
#include "store/mailbox_lock.h"
#include "store/recovery.h"

namespace kiv {
namespace {

const QString kPosition = QStringLiteral("Position");

QString WidthKey(int column)
{
    return QStringLiteral("Col%1").arg(column);
}

}  // namespace

std::optional<ColumnLayout> ReadOwnColumns(const MailboxLocation& box, const ColumnLayout& current)
{
    const IniFile ini = IniFile::Load(box.dat());
    if (!ini.ReadBool(kPosition, QStringLiteral("Custom"), false))
        return std::nullopt;
    ColumnLayout layout;
    layout.order = ini.ReadString(kPosition, QStringLiteral("ColOrder"), QStringLiteral("123456"));
    for (int column = 0; column < kListColumnCount; ++column) {
        const auto at = static_cast<size_t>(column);
        // A width missing from the file falls back to the same column's width in `current`, so a
        // partly written layout still yields every column.
        layout.widths[at] = ini.ReadInteger(kPosition, WidthKey(column), current.widths[at]);
    }
    return layout;
}

bool WriteOwnColumns(const MailboxLocation& box, const ColumnLayout& layout, QString* error)
{
    // The lock is held from the load to the save; when it cannot be taken, nothing is written and
    // *error gets the lock's reason.
    const std::unique_ptr<MailboxLock> lock = LockMailbox(box);
    if (!lock->held()) {
        if (error)
            *error = lock->error();
        return false;
    }
    IniFile ini = IniFile::Load(box.dat());
    // Custom is left as it is, so ReadOwnColumns returns nothing for this layout until Custom is
    // on.
    ini.WriteString(kPosition, QStringLiteral("ColOrder"), layout.order);
    for (int column = 0; column < kListColumnCount; ++column)
        ini.WriteInteger(kPosition, WidthKey(column), layout.widths[static_cast<size_t>(column)]);
    return ini.Save(box.dat(), error);
}

}  // namespace kiv
