/*
 * Reads and writes the list-column settings kept in [Position] of a mailbox's ".dat", and converts
 * between a column order string and a choice of columns. The writes and the password check run
 * under the mailbox's lock, taken through LockMailbox, because the password check may rewrite the
 * file.
 */
#include "store/mailbox_properties.h"

#include "common/ini_file.h"
#include "store/mailbox_password.h"
#include "store/recovery.h"

namespace kiv {
namespace {

const QString kPosition = QStringLiteral("Position");
const QString kCustom = QStringLiteral("Custom");
const QString kColOrder = QStringLiteral("ColOrder");

QChar Digit(int column)
{
    // Column 1 to 9 becomes the character '1' to '9'; one digit per column holds because
    // kListColumns is 9.
    return QChar(u'0' + column);
}

}  // namespace

MailboxColumns ReadMailboxColumns(const QString& datPath, const QString& defaultOrder)
{
    const IniFile ini = IniFile::Load(datPath);
    return MailboxColumns{ini.ReadBool(kPosition, kCustom, false), ini.ReadString(kPosition, kColOrder, defaultOrder)};
}

ColumnChoice ShownColumns(const QString& order)
{
    ColumnChoice shown{};
    // A column is shown when its digit appears anywhere in the order; its place does not matter.
    for (int column = 1; column <= kListColumns; ++column)
        shown[column - 1] = order.contains(Digit(column));
    return shown;
}

QString NewColumnOrder(const QString& oldOrder, const ColumnChoice& shown)
{
    QString order = oldOrder;
    // Old order "31" with columns 1 and 2 chosen becomes "312456789", then "12" once the digits of
    // the other columns are removed.
    for (int column = 1; column <= kListColumns; ++column) {
        if (!order.contains(Digit(column)))
            order += Digit(column);
    }
    for (int column = 1; column <= kListColumns; ++column) {
        if (!shown[column - 1])
            order.remove(Digit(column));
    }
    return order;
}

bool WriteMailboxProperties(const MailboxLocation& box, const MailboxColumns& columns, const QString& password,
                            QString* error)
{
    const std::unique_ptr<MailboxLock> lock = LockMailbox(box);
    if (!lock->held()) {
        if (error)
            *error = lock->error();
        return false;
    }
    IniFile ini = IniFile::Load(box.dat());
    ini.WriteBool(kPosition, kCustom, columns.custom);
    ini.WriteString(kPosition, kColOrder, columns.order);
    // The columns are saved before the password. When the password write then fails, the new
    // columns stay on disk and the call still returns false.
    if (!ini.Save(box.dat(), error))
        return false;
    if (SetMailboxPassword(box.dat(), password))
        return true;
    if (error)
        *error = QStringLiteral("Cannot write the password of the mailbox %1.").arg(box.name());
    return false;
}

bool CheckMailboxPasswordLocked(const MailboxLocation& box, const QString& typed)
{
    const std::unique_ptr<MailboxLock> lock = LockMailbox(box);
    // A lock that cannot be taken gives false, the same answer as a wrong password.
    return lock->held() && CheckMailboxPassword(box.dat(), typed);
}

}  // namespace kiv
