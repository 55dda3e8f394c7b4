#pragma once

#include "compose/resend.h"

#include <QByteArray>

namespace kiv {

// The message answered, read from its stored bytes (the separator line may come first): its
// header lines, its text without the "Attachment Converted:" lines and without leading empty
// lines, whether that text is HTML, and the paths of those lines.
ResendSource ResendSourceOf(const QByteArray& stored);

}  // namespace kiv
