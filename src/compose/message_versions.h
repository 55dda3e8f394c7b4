#pragma once

#include "compose/compose_fields.h"

#include <QString>
#include <QStringList>

namespace kiv {

// The signature's lines, or none when the signature is off or empty.
QStringList SignatureLines(const ComposeFields& fields);

// The plain version: the editor's lines and the signature's, every line beginning with
// "From " with ">" in front.
QStringList PlainVersion(const ComposeFields& fields);

// The styled version: the editor's HTML without its closing tags, the signature in its own
// look, "</body></html>" again at the end, and the web addresses made links. Every line
// beginning with "From " gets a blank in front.
QString StyledVersion(const ComposeFields& fields);

}  // namespace kiv
