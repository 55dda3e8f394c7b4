#pragma once

#include <QStyledItemDelegate>

namespace kiv {

// Draws a cell of the message list: its background, status icon and one line of plain text,
// cut with "..." when it does not fit. Only the roles IndexRowLook gives are read, and the
// text goes straight to the painter: no style option filled from every role, no text layout
// per cell, which made scrolling a large mailbox slow.
class IndexRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kiv
