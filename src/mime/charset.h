#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kiv {

// Decodes text in the character set it names. An unknown or missing name reads the bytes
// as UTF-8 when they are valid UTF-8 and as Windows-1252 otherwise.
QString DecodeCharset(QByteArrayView bytes, const QString& charsetName);

// True when every byte is below 128.
bool IsAscii(QByteArrayView bytes);
bool IsAsciiText(const QString& text);

// Replaces every control character except tab by a blank (header values from outside).
QString BlankControlChars(QString text);

}  // namespace kiv
