/*
 * Reads and writes the program's line-based text files. Bytes are decoded as UTF-8 with a
 * single-byte fallback, split into lines at any of the usual line ends, and written back as UTF-8
 * with CR LF through an atomic file replace.
 */
#include "common/text_file.h"

#include <QFile>
#include <QStringDecoder>

namespace kiv {

QString DecodeLegacyText(const QByteArray& bytes)
{
    // Stateless decoding of the whole buffer sets hasError on any invalid sequence, in which case
    // the whole file, not just the bad bytes, is decoded again by the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder windows1252("windows-1252");
    // When the Windows-1252 codec is not available, Latin-1 maps each byte to one character
    // instead.
    if (windows1252.isValid())
        return windows1252(bytes);
    return QString::fromLatin1(bytes);
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break, so "a\r\n\r\nb" gives "a", "", "b".
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A final line end leaves start equal to size, so no empty line is added; an empty text gives
    // no lines.
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QByteArray JoinLinesCrLf(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

TextFileRead ReadTextFile(const QString& path)
{
    QFile file(path);
    // Any failure to open, not only a missing file, reports exists == false.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return {true, DecodeLegacyText(file.readAll())};
}

bool WriteTextFile(const QString& path, const QStringList& lines, QString* error,
                   QFileDevice::Permissions permissions)
{
    return WriteFileAtomically(path, JoinLinesCrLf(lines), error, permissions);
}

}  // namespace kiv
