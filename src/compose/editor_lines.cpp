#include "compose/editor_lines.h"

namespace kiv {
namespace {

void WrapParagraph(QStringView paragraph, int width, QStringList& lines)
{
    while (paragraph.size() > width) {
        // The break goes after the last blank within the first width + 1 characters, so a
        // blank right at the edge is taken rather than cutting the word after it.
        qsizetype cut = paragraph.first(width + 1).lastIndexOf(u' ');
        cut = cut <= 0 ? width : cut + 1;
        lines.append(paragraph.first(cut).toString());
        paragraph = paragraph.sliced(cut);
    }
    lines.append(paragraph.toString());
}

}  // namespace

QStringList WrappedLines(const QString& text, int width)
{
    QString plain = text;
    plain.replace(QChar(0x00a0), u' ');
    plain.replace(QChar::LineSeparator, u'\n');
    plain.replace(QChar::ParagraphSeparator, u'\n');
    QStringList lines;
    for (QStringView paragraph : QStringView(plain).split(u'\n')) {
        if (width < 1)
            lines.append(paragraph.toString());
        else
            WrapParagraph(paragraph, width, lines);
    }
    return lines;
}

}  // namespace kiv
