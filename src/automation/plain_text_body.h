#pragma once

#include "mime/body_lines.h"

namespace kiv {

// The lines of an HTML body as plain text, without keeping a header block.
BodyLines PlainTextBody(const BodyLines& html);

}  // namespace kiv
