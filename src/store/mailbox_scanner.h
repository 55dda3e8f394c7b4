#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace kiv {

// One message found by a scan of a mailbox file.
struct ScannedMessage {
    int number = 0;       // 1-based position among the separator lines
    qint64 offset = 0;    // byte offset of the separator line
    qint64 length = 0;    // bytes up to the next separator line or the end of the file
    QByteArray header;    // separator line and header lines, up to the first blank line
    QByteArrayView bytes; // the whole message in the read buffer, valid during the visit;
                          // empty when it was too large to be held there
    bool hasBlankLine = false;    // the header block ends with a blank line
    bool hasAttachments = false;  // some body line is a converted-attachment line
};

// Walks a mailbox file message by message with large buffered reads: separator lines are
// found by a byte search for a line start "From ", and only the header block of each
// message is copied out; the message's bytes can be seen in place in the read buffer, unless
// it is too large to be held there whole. Lines before the first separator are skipped.
// Memory use is the read buffer plus one header block, whatever the file size.
class MailboxScanner {
public:
    using Visitor = std::function<bool(const ScannedMessage&)>;  // false stops the scan

    // False with a reason when the file cannot be read; a missing file is such a failure.
    static bool Scan(const QString& path, const Visitor& visit, QString* error = nullptr);

    // The same over mailbox bytes in memory.
    static bool ScanBytes(QByteArrayView bytes, const Visitor& visit);

    // The size of the header block at the start of a message (separator line first), as the
    // scan takes it and so as every reader of the store does: up to the first line that ends
    // a header block (IsHeaderEndLine) or the next separator line. A block that grows past
    // kMaxHeader ends with the line that crosses it (without its line end), and none is
    // longer than kMaxHeaderBlock; the lines after it are taken for the body.
    static qsizetype HeaderSize(QByteArrayView message);

    // Header blocks longer than this are cut; the scan itself goes on correctly.
    static constexpr qsizetype kMaxHeader = 1 << 20;
    static constexpr qsizetype kMaxHeaderBlock = qsizetype{4} << 20;
    // Messages up to this size are always seen whole in ScannedMessage::bytes; larger ones
    // may be too.
    static constexpr qint64 kMaxInPlace = qint64{2} << 20;
};

}  // namespace kiv
