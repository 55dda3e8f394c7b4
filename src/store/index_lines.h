#pragma once

#include "common/date_time_text.h"
#include "store/index_file.h"

#include <QString>
#include <optional>

namespace kiv {

// How an index is read: by how many threads, in how many pieces of about equal size.
struct IndexSplit {
    int threads = 1;
    int pieces = 1;
};

// The split for an index of `bytes` entry bytes: a thread per processor, each with enough to
// pay for itself, and several pieces for each thread, so that one held up reads fewer.
IndexSplit SplitIndexReading(qint64 bytes);

// Reads the entries of the index file at `path` from byte `from` (the start of a line) to the
// end, in the pieces of `split`, on its threads, each thread with its own handle on the file;
// a piece holds the lines that start in it. Fails (nothing) when the file cannot be read, or a
// line gives a number outside 1..`counter` or one that another line gave, or (with `dates`) a
// non-empty date that does not read in that format.
std::optional<IndexEntries> ReadIndexLines(const QString& path, qint64 from, const IndexSplit& split,
                                           const DateTimeText* dates, int counter);

}  // namespace kiv
