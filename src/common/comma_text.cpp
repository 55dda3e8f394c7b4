/*
 * Converts a list of strings to comma text and back. Writing quotes only the values that need it;
 * reading splits on commas and on blanks outside quotes.
 */
#include "common/comma_text.h"

namespace kiv {
namespace {

bool NeedsQuotes(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() <= 32 || c == u'"' || c == u',')
            return true;
    }
    return false;
}

// Blanks and control characters, NUL included, separate values outside quotes.
bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Reads a quoted value starting at text[pos] == '"'; a doubled quote stands for one quote.
QString ReadQuoted(const QString& text, qsizetype& pos)
{
    QString value;
    // An unclosed quote takes the rest of the text as the value.
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (c != u'"') {
            value.append(c);
            continue;
        }
        if (pos < text.size() && text.at(pos) == u'"') {
            value.append(u'"');
            ++pos;
            continue;
        }
        break;
    }
    return value;
}

}  // namespace

QString ToCommaText(const QStringList& values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (const QString& value : values) {
        // An empty value needs no quotes, so it is written as nothing between commas.
        if (!NeedsQuotes(value)) {
            parts.append(value);
            continue;
        }
        QString quoted = value;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        parts.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(','));
}

QStringList FromCommaText(const QString& text)
{
    QStringList values;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    // Empty or all-blank text gives an empty list.
    while (pos < size && IsBlank(text.at(pos)))
        ++pos;
    while (pos < size) {
        if (text.at(pos) == u'"') {
            values.append(ReadQuoted(text, pos));
        } else {
            const qsizetype start = pos;
            while (pos < size && text.at(pos).unicode() > 32 && text.at(pos) != u',')
                ++pos;
            // A comma met at once gives an empty value: "a,,b" reads as a, an empty value, and b.
            values.append(text.mid(start, pos - start));
        }
        while (pos < size && IsBlank(text.at(pos)))
            ++pos;
        // Blanks already ended the value, so at most one comma is eaten here; text right after a
        // closing quote starts a new value, so "ab"cd reads as ab and cd.
        if (pos < size && text.at(pos) == u',') {
            do
                ++pos;
            while (pos < size && IsBlank(text.at(pos)));
        }
    }
    return values;
}

}  // namespace kiv
