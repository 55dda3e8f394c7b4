#pragma once

namespace kiv {

class TmsMessage;

// Blind-copy recipients are kept in stored messages as "X-Bcc:" header lines, because the
// message text itself never names them.

// Writes the BCC list into "X-Bcc:" lines, five addresses to a line, in order; lines from
// before are replaced. A message without blind copies keeps its headers as they are.
void SaveBccHeaders(TmsMessage& message);

// Adds the addresses of every "X-Bcc:" line to the BCC list and removes those lines.
void LoadBccHeaders(TmsMessage& message);

}  // namespace kiv
