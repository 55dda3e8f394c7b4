/*
 * Turns the plain values MessageListModel gives for each row into roles a view can paint. RGB
 * numbers become brushes, a bold flag becomes a bold copy of the list font, and an icon number
 * becomes one of the pictures drawn here once at construction and cached in icons_. Every other
 * role passes through the identity proxy unchanged, so rows and columns map one to one onto the
 * source model.
 */
#include "store/gui/index_row_look.h"

#include "store/index_item.h"
#include "store/message_list_model.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace kiv {
namespace {

constexpr int kIconSize = 16;

void DrawEnvelope(QPainter& painter, bool unread)
{
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(unread ? QColor(0xff, 0xe0, 0x70) : QColor(0xf4, 0xf4, 0xf4));
    painter.drawRect(1, 4, 13, 9);
    if (unread)
        painter.drawPolyline(QPolygon({QPoint(1, 4), QPoint(8, 9), QPoint(14, 4)}));
    else
        painter.drawPolyline(QPolygon({QPoint(1, 4), QPoint(8, 0), QPoint(14, 4)}));
}

void DrawLock(QPainter& painter)
{
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(4, 1, 8, 9, 0, 180 * 16);
    painter.setBrush(QColor(0xd0, 0xa0, 0x30));
    painter.drawRect(2, 6, 12, 8);
}

}  // namespace

// The number splits into base = icon % 4 and kind = icon / 4. Bases 0 and 1 draw the unread
// envelope, odd bases add the clip, and the kind picks the letter. Example: 5 gives base 1 and
// kind 1, an unread envelope with a clip and "W".
QIcon StatusIcon(int icon)
{
    QPixmap picture(kIconSize, kIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (icon == kEncryptedIcon) {
        DrawLock(painter);
        return QIcon(picture);
    }
    const int base = icon % 4;
    DrawEnvelope(painter, base < 2);
    if (base % 2 == 1) {  // attachments: a clip at the corner
        painter.setPen(QPen(QColor(0x30, 0x30, 0xc0), 2));
        painter.drawLine(12, 8, 12, 15);
    }
    const char* const kinds[] = {"", "W", "F", "B"};
    // The clamp keeps a kind above 3 on the last letter instead of reading past the four-entry
    // table. Kind 0 has an empty letter, so nothing is drawn for it.
    const char* letter = kinds[std::clamp(icon / 4, 0, 3)];
    if (*letter) {
        QFont font = painter.font();
        font.setPixelSize(8);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0xb0, 0x20, 0x20));
        painter.drawText(QRect(0, 6, 10, 9), Qt::AlignCenter, QString::fromLatin1(letter));
    }
    return QIcon(picture);
}

IndexRowLook::IndexRowLook(QObject* parent) : QIdentityProxyModel(parent)
{
    for (size_t icon = 0; icon < icons_.size(); ++icon)
        icons_[icon] = StatusIcon(static_cast<int>(icon));
    // bold_ starts from the default font until the window passes in the list's own font.
    SetFont(QFont());
}

void IndexRowLook::SetFont(const QFont& font)
{
    bold_ = font;
    bold_.setBold(true);
}

QVariant IndexRowLook::data(const QModelIndex& index, int role) const
{
    switch (role) {
    case Qt::BackgroundRole:
        // fromRgb ignores the alpha byte, so the 24-bit values the model holds still give opaque
        // colours.
        return QBrush(QColor::fromRgb(QIdentityProxyModel::data(index, MessageListModel::BackgroundRgbRole).toUInt()));
    case Qt::ForegroundRole:
        return QBrush(QColor::fromRgb(QIdentityProxyModel::data(index, MessageListModel::TextRgbRole).toUInt()));
    case Qt::FontRole:
        // A null variant, rather than the normal font, lets the delegate fall back to the view's
        // option font.
        return QIdentityProxyModel::data(index, MessageListModel::BoldRole).toBool() ? QVariant(bold_) : QVariant();
    case Qt::DecorationRole: {
        const QVariant icon = QIdentityProxyModel::data(index, MessageListModel::IconRole);
        if (!icon.isValid())
            return {};
        // An invalid value means no icon. Out-of-range numbers are clamped into the cached table
        // instead of being rejected.
        return icons_[static_cast<size_t>(std::clamp(icon.toInt(), 0, kEncryptedIcon))];
    }
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

}  // namespace kiv
