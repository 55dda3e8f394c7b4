/*
 * Escapes one plain-text line for HTML in a single pass, writing references and non-breaking
 * blanks so that spacing survives.
 */
#include "mime/text_to_html.h"

namespace kiv {

namespace {

bool NeedsReference(char16_t c)
{
    return (c >= 1 && c <= 31) || c == u'&' || c == u'<' || c == u'>' || (c >= 160 && c <= 255);
}

}  // namespace

QString TextToHTML(const QString& line)
{
    QString out;
    out.reserve(line.size() + line.size() / 4);
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = line.at(i).unicode();
        if (NeedsReference(c)) {
            if (c == u'\t')
                out += QStringLiteral("&nbsp; &nbsp; &nbsp; &nbsp; ");
            else
                out += QStringLiteral("&#%1;").arg(int(c));
            // A blank right after an escaped character becomes "&nbsp;" and is consumed with it.
            if (i + 1 < size && line.at(i + 1) == u' ') {
                out += QStringLiteral("&nbsp;");
                ++i;
            }
        } else if (c == u' ' && i + 1 < size && line.at(i + 1) == u' ') {
            // Pairs of blanks become " &nbsp;": three blanks give " &nbsp; ", the third passing
            // through alone.
            out += QStringLiteral(" &nbsp;");
            ++i;
        } else {
            out += QChar(c);
        }
    }
    return out;
}

}  // namespace kiv
