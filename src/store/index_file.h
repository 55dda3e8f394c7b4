#pragma once

#include "store/entry_allocator.h"
#include "store/index_item.h"
#include "store/mailbox_location.h"
#include "store/store_progress.h"

#include <QDateTime>
#include <deque>
#include <optional>
#include <vector>

namespace kiv {

// The entries of an index, in list order; the list grows without moving what is there.
using IndexEntries = std::deque<IndexItem, EntryAllocator<IndexItem>>;

// The entries of a mailbox as loaded or rebuilt, in list order.
struct MailboxIndex {
    IndexEntries items;
    int counter = 0;                 // highest message number in the file
    bool compressRecommended = false;
    bool changed = false;
    int pendingDeletions = 0;        // numbers in the ".d" file
};

// Reads the ".idx" file. Fails (nothing) when it is missing, its stamp differs from the
// mailbox file's time while [State] Updated is off, it gives no counter, it lists more
// entries than the counter or numbers outside 1..counter or twice, or its dates were
// written in another date format (or, for an index that does not say, an entry date does
// not read in the current one). With `addToTop` the list is newest first.
std::optional<MailboxIndex> LoadIndex(const MailboxLocation& box, const IndexFormat& format, bool addToTop);

// Builds the index from the mailbox file (the caller holds the mailbox's lock), leaving out the messages named in the ".d" and
// those whose status letters hold "D". A missing file gives an empty index; nothing comes
// when the user stops it through `progress`.
std::optional<MailboxIndex> RebuildIndex(const MailboxLocation& box, const IndexFormat& format, bool addToTop,
                                         const StoreProgress& progress = {});

// Writes the ".idx" (replacing it as a whole) and then Updated, Global, Total and the date
// format of the ".dat", under the mailbox's lock. A stale index is written with the stamp
// 0, so the next open rebuilds it. On failure *error names the file that could not be
// written; a failed ".idx" stays as it was.
bool SaveIndex(const MailboxLocation& box, const MailboxIndex& index, const IndexFormat& format, bool addToTop,
               bool stale, QString* error = nullptr);

// The stamp of an index header: the file's time as days since 30 December 1899, or "0"
// when the file does not exist.
QString IndexStamp(const QString& mbxPath);

// The number of entries the header line of an index file names; 0 without an index.
int IndexHeaderCount(const QString& idxPath);

// The header line of an index file.
QString IndexHeaderLine(const QString& stamp, int counter, qsizetype count);

}  // namespace kiv
