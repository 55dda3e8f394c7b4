/*
 * Reads and writes line-based text files. Reading decodes the bytes as UTF-8, falls back to
 * Windows-1252 and then Latin-1, and SplitLines breaks the text at CR, LF or CRLF. Writing joins
 * the lines as UTF-8 with CRLF and replaces the file through QSaveFile, skipping the write when
 * the file already holds those bytes and that mode.
 */
#include "app/text_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace kiv {

QString DecodeLegacyText(const QByteArray& bytes)
{
    // Stateless, so one call decodes the whole buffer and hasError reports any invalid UTF-8 in
    // it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // When this codec is not available, isValid is false and Latin-1 maps each byte to one
    // character, which cannot fail.
    QStringDecoder windows1252("windows-1252");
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
        // A CR followed directly by LF ends one line, not two: "a\r\nb" gives "a", "b", while
        // "a\r\rb" gives "a", "", "b".
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line break is kept; text ending in a line break adds no empty last
    // line, and empty text gives an empty list.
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
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return {true, DecodeLegacyText(file.readAll())};
}

namespace {

// Owner, group and other bits; Qt's "user" bits repeat one of them.
constexpr QFileDevice::Permissions kModeBits = QFileDevice::Permissions(0x7077);

// Whether the file holds exactly these bytes already, with the mode asked for.
bool AlreadyHolds(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    // Size and mode are compared first, so the content is read only when they agree; a zero
    // permissions value means the mode is not compared. A file that cannot be opened counts as
    // different.
    if (file.size() != bytes.size() || (permissions && (file.permissions() & kModeBits) != (permissions & kModeBits)))
        return false;
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         QFileDevice::Permissions permissions)
{
    // Rewriting a file with what it holds would only cost a sync.
    if (AlreadyHolds(path, bytes, permissions))
        return true;
    QSaveFile file(path);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        // Discards the temporary file, so the target stays as it was.
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (permissions && !file.setPermissions(permissions))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool WriteTextFile(const QString& path, const QStringList& lines, QString* error,
                   QFileDevice::Permissions permissions)
{
    return WriteFileAtomically(path, JoinLinesCrLf(lines), error, permissions);
}

}  // namespace kiv
