#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kiv {

// An address book entry dragged onto the mailbox tree: UTF-8 text, the entry's nickname on the
// first line, its e-mail address text after it.
inline const QString kAddressEntryMimeType = QStringLiteral("application/x-kivmail-address-entry");

struct AddressEntryDrag {
    QString nickname;
    QString addresses;
};

// Line breaks in the nickname become spaces, so that it stays one line.
QByteArray AddressEntryDragText(const AddressEntryDrag& entry);
// Nothing when the text has no second line or names no address.
std::optional<AddressEntryDrag> ParseAddressEntryDrag(const QByteArray& text);

// The name of the mailbox made for an entry dropped on a folder: the nickname cut to 48
// characters, without any of \ / : * ? " < > |.
QString DroppedEntryMailboxName(const QString& nickname);

}  // namespace kiv
