/*
 * Turns message bytes into text by a named character set, falling back to byte checks when the
 * name is missing, cannot be resolved, or is us-ascii, utf-8 or unknown-8bit; also tests for ASCII
 * and blanks control characters.
 */
#include "mime/charset.h"

#include "common/text_file.h"

#include <QStringDecoder>

namespace kiv {

QString DecodeCharset(QByteArrayView bytes, const QString& charsetName)
{
    const QString name = charsetName.trimmed().toLower();
    // These three names skip the named decoder so that the checks below choose; a name Qt cannot
    // resolve falls through the same way.
    if (!name.isEmpty() && name != QStringLiteral("us-ascii") && name != QStringLiteral("utf-8") && name != QStringLiteral("unknown-8bit")) {
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    return DecodeLegacyText(bytes.toByteArray());
}

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool IsAsciiText(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QString BlankControlChars(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0x7f)
            c = u' ';
    }
    return text;
}

}  // namespace kiv
