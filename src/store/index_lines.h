#pragma once

#include "common/date_time_text.h"
#include "store/index_file.h"

#include <QString>
#include <optional>

namespace kiv {

// How many parts an index of `bytes` entry bytes is read in: one per processor, each part
// large enough to pay for its thread.
int IndexReadParts(qint64 bytes);

// Reads the entries of the index file at `path` from byte `from` (the start of a line) to the
// end, in `parts` pieces of about equal size, each on its own thread and with its own handle
// on the file; a piece holds the lines that start in it. Fails (nothing) when the file cannot
// be read, or a line gives a number outside 1..`counter` or (with `dates`) a non-empty date
// that does not read in that format.
std::optional<IndexEntries> ReadIndexLines(const QString& path, qint64 from, int parts, const DateTimeText* dates,
                                           int counter);

}  // namespace kiv
