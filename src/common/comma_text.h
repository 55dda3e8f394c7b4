#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// Comma text: values joined by commas. A value holding a character of code 32 or less, a
// double quote or a comma is written in double quotes with inner quotes doubled.
QString ToCommaText(const QStringList& values);

// Reads comma text back. Unquoted values also end at blanks and control characters, which
// separate values just as commas do; quoted values keep them.
QStringList FromCommaText(const QString& text);

}  // namespace kiv
