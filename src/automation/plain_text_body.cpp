/*
 * Turns HTML body lines into plain text lines through the composer's converter.
 */
#include "automation/plain_text_body.h"

#include "compose/html_to_text.h"

namespace kiv {

BodyLines PlainTextBody(const BodyLines& html) { return HTMLToText(html.toStringList(), false); }

}  // namespace kiv
