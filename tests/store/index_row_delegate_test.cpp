/*
 * Paints one cell with IndexRowDelegate onto a white image that is 40 columns wider than the cell,
 * then checks its pixels. PaintCell builds a one-item model with the case's text, background and
 * black text, and hands back the option's palette so the selected case can look up the highlight
 * colour. OnlyColour scans a range of columns over every row. Each case checks three things: the
 * columns from plainFrom to the cell's edge show only the fill; some pixel in the cell differs
 * from the fill exactly when text is expected; and nothing is drawn past the cell.
 */
#include "store/gui/index_row_delegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

using namespace kiv;

namespace {

constexpr int kCellWidth = 120;
constexpr int kCellHeight = 20;

// plainFrom is a column index inside the cell, and textDrawn tells whether any pixel in the cell
// may differ from the fill.
struct CellCase {
    const char* name;
    QString text;
    bool selected;
    // columns of the cell that must show only the background (selected: the highlight)
    int plainFrom;
    bool textDrawn;
};

// One cell painted by the delegate onto white.
QImage PaintCell(const CellCase& cell, const QColor& background, QPalette* palette)
{
    QStandardItemModel model(1, 1);
    auto* item = new QStandardItem(cell.text);
    item->setBackground(background);
    item->setForeground(Qt::black);
    model.setItem(0, 0, item);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, kCellWidth, kCellHeight);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (cell.selected)
        option.state |= QStyle::State_Selected;
    *palette = option.palette;
    // The 40 extra columns right of the cell stay white unless the delegate paints outside
    // option.rect.
    QImage image(kCellWidth + 40, kCellHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    IndexRowDelegate().paint(&painter, option, model.index(0, 0));
    return image;
}

// fromX is inclusive and toX exclusive, so an empty range returns true.
bool OnlyColour(const QImage& image, int fromX, int toX, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < toX; ++x) {
            if (image.pixelColor(x, y) != colour)
                return false;
        }
    }
    return true;
}

TEST(IndexRowDelegateTest, PaintsBackgroundAndOneLineOfTextInsideTheCell)
{
    // For text cut at the edge, plainFrom of kCellWidth - 2 requires only the last two columns to
    // stay plain. Short text must leave the right half clear, and an empty cell must be all
    // background.
    const CellCase cases[] = {
        {"empty cell", QString(), false, 0, false},
        {"short text", QStringLiteral("Re: hi"), false, kCellWidth / 2, true},
        {"long text is cut at the cell's edge", QString(300, u'W'), false, kCellWidth - 2, true},
        {"text with a line break stays on one line", QStringLiteral("one\ntwo ") + QString(300, u'W'), false,
         kCellWidth - 2, true},
        {"selected row", QString(300, u'W'), true, kCellWidth - 2, true},
    };
    const QColor background(0x20, 0xc0, 0x40);
    for (const CellCase& cell : cases) {
        SCOPED_TRACE(cell.name);
        QPalette palette;
        const QImage image = PaintCell(cell, background, &palette);
        const QColor fill = cell.selected ? palette.color(QPalette::Active, QPalette::Highlight) : background;
        EXPECT_TRUE(OnlyColour(image, cell.plainFrom, kCellWidth, fill));
        EXPECT_EQ(!OnlyColour(image, 0, kCellWidth, fill), cell.textDrawn);
        EXPECT_TRUE(OnlyColour(image, kCellWidth, image.width(), Qt::white));  // nothing outside
    }
}

}  // namespace
