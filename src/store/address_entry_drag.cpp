/*
 * Encodes a dragged address book entry as UTF-8 text with the nickname, a newline and the
 * addresses. It parses such text back and derives a mailbox name from a nickname.
 */
#include "store/address_entry_drag.h"

#include <QList>

#include <algorithm>

namespace kiv {
namespace {

constexpr qsizetype kMaxNameCharacters = 48;

}  // namespace

QByteArray AddressEntryDragText(const AddressEntryDrag& entry)
{
    QString nickname = entry.nickname;
    nickname.replace(u'\r', u' ').replace(u'\n', u' ');
    return (nickname + u'\n' + entry.addresses).toUtf8();
}

std::optional<AddressEntryDrag> ParseAddressEntryDrag(const QByteArray& text)
{
    const QString decoded = QString::fromUtf8(text);
    // Splits at the first newline only, so any later lines stay part of the address text.
    const qsizetype lineEnd = decoded.indexOf(u'\n');
    if (lineEnd < 0)
        return std::nullopt;
    AddressEntryDrag entry{decoded.left(lineEnd), decoded.mid(lineEnd + 1)};
    if (entry.addresses.trimmed().isEmpty())
        return std::nullopt;
    return entry;
}

// Characters, not UTF-16 units, are counted, so that no character is cut in half.
QString DroppedEntryMailboxName(const QString& nickname)
{
    // Example: 50 emoji take 100 UTF-16 units but count as 50 characters, and 48 of them are kept.
    const QList<uint> characters = nickname.toUcs4();
    QString name = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                                     std::min(characters.size(), kMaxNameCharacters));
    // Removed after the cut, so the result can be shorter than 48 characters.
    name.removeIf([](QChar c) { return QStringView(u"\\/:*?\"<>|").contains(c); });
    return name;
}

}  // namespace kiv
