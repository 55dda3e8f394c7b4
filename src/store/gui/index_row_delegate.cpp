/*
 * Paints one message-list cell directly, in layers: a fill, an optional icon at the left, one
 * elided line of text and finally a focus frame, each drawn over the one before. The brush, font,
 * colour and icon come from the Background, Font, Foreground and Decoration roles, which
 * IndexRowLook supplies. Selection replaces both the background and the text colour with the
 * palette's highlight pair. The palette group follows the widget's enabled and active state, so an
 * unfocused window shows inactive highlights.
 */
#include "store/gui/index_row_delegate.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace kiv {
namespace {

QPalette::ColorGroup GroupOf(const QStyleOptionViewItem& option)
{
    // A disabled view gets the Disabled group even when its window is active, so the enabled check
    // comes first.
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

// The space the style leaves between a cell's edge and its icon or text.
int CellMargin(const QWidget* widget)
{
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

}  // namespace

void IndexRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette::ColorGroup group = GroupOf(option);
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant background = index.data(Qt::BackgroundRole);
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    else if (background.isValid())
        painter->fillRect(option.rect, qvariant_cast<QBrush>(background));
    const int margin = CellMargin(option.widget);
    QRect area = option.rect.adjusted(margin, 0, -margin, 0);
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid()) {
        const QSize size = option.decorationSize;
        // The icon is centred vertically. Example: a 20-pixel row with a 16-pixel icon gives a top
        // offset of (20 - 16) / 2 = 2.
        const QRect iconRect(area.left(), area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
        qvariant_cast<QIcon>(decoration).paint(painter, iconRect);
        // Text starts two margins after the icon. If that leaves no width, the text is skipped
        // below.
        area.setLeft(iconRect.right() + 1 + 2 * margin);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty() && area.width() > 0) {
        const QVariant font = index.data(Qt::FontRole);
        // save and restore keep the font and pen changes from leaking into the focus frame and
        // into later cells painted with the same painter.
        painter->save();
        if (font.isValid())
            painter->setFont(qvariant_cast<QFont>(font));
        else
            painter->setFont(option.font);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        // A selected row always uses HighlightedText, so a row's own text colour cannot vanish
        // against the highlight. An unselected row without a foreground takes the palette's Text
        // colour.
        const QColor color = selected || !foreground.isValid() ? option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text)
                                                                 : qvariant_cast<QBrush>(foreground).color();
        painter->setPen(color);
        const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width());
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        painter->restore();
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the base QStyleOption part is copied: the rect, state, palette and direction that
        // the style needs for the frame.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
}

}  // namespace kiv
