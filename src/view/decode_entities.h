#pragma once

#include <QString>
#include <QStringView>

namespace kiv {

// Replaces character references in HTML text by their characters: "&#" with decimal digits,
// "&#x" with hex digits, and "&" with a whole entity name from the program's table (HTML 4.01
// Latin-1 names, the markup characters and the Windows-1252 punctuation names), each with
// an optional ";". Numbers 128 to 159 are read as Windows-1252 codes, as mail writers mean
// them. Unknown names ("R&D"), a lone "&" and numbers that name no character stay as written.
QString DecodeEntities(QStringView text);

}  // namespace kiv
