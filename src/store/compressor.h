#pragma once

#include "store/mailbox_location.h"
#include "store/store_progress.h"

#include <QString>

namespace kiv {

struct CompressResult {
    bool ok = false;
    bool cancelled = false;  // the user stopped it: nothing changed, and no error to show
    int kept = 0;
    int removed = 0;
    QString error;
};

// Rewrites a mailbox file without its deleted messages: those named in the ".d" and those
// whose status letters hold "D", both by the numbering of the file as it is. The preamble is
// dropped, and the read, replied, forwarded, bounced and marking states of the ".idx" are
// written into the "Status:" and "X-Mark:" lines. The new file is written beside the old,
// flushed to disk and renamed over it; the ".idx" and ".d" go with the old file, so the
// next open rebuilds the index. On any failure, and when the user stops it through
// `progress`, the mailbox and its files stay as they were.
CompressResult CompressMailbox(const MailboxLocation& box, const StoreProgress& progress = {});

// Tidies up after a compression that was interrupted: when its new file was not yet put in
// place, the index and deletion list set aside for the rename come back; otherwise they go.
void RecoverInterruptedCompression(const MailboxLocation& box);

inline const QString kCompressWriteError = QStringLiteral("Error writing file! Check disk space!");
inline const QString kCompressingText = QStringLiteral("Compressing mailbox...");

}  // namespace kiv
