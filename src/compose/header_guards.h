#pragma once

#include <QString>

namespace kiv {

// A value for a single header line: line breaks become blanks, so that no outside text can
// start a header line of its own.
QString SingleLine(QString value);

// Whether a name typed for the custom header may be used: printable ASCII without ":" (a
// valid field name), and none of the header lines the program keeps for itself.
bool IsUsableCustomHeaderName(const QString& name);

}  // namespace kiv
