// libFuzzer target, all in memory: the mailbox scanner and the index line reader. The input is
// mailbox bytes, then optionally a NUL byte and index lines. Checks that the scanner agrees
// with the header size rule and the attachment line rule that the other readers use, and
// that every entry, whether built from a header block or read from a line, writes an index
// line that reads back as the same entry.
#include "store/index_item.h"
#include "store/index_line.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_text.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool HasAttachmentLine(QByteArrayView body)
{
    kiv::LineCursor lines(body);
    QByteArrayView line;
    while (lines.Next(&line)) {
        if (kiv::AttachmentLinePath(line))
            return true;
    }
    return false;
}

// The entry's line, read back, writes the same line again.
void CheckLineReadsBack(const kiv::IndexItem& item, kiv::IndexLineReader& reader)
{
    const QString line = kiv::IndexItemToString(item);
    Check(!line.contains(u'\r') && !line.contains(u'\n'));
    bool readable = false;
    Check(kiv::IndexItemToString(reader.Read(line.toUtf8(), &readable)) == line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype nul = input.indexOf('\0');
    const QByteArrayView mailbox = nul < 0 ? input : input.first(nul);
    const QByteArrayView index = nul < 0 ? QByteArrayView() : input.sliced(nul + 1);

    static const kiv::IndexFormat format;
    static kiv::IndexLineReader reader(&format.dates);  // one for all runs: its text blocks are large
    qint64 end = 0;
    kiv::MailboxScanner::ScanBytes(mailbox, [&](const kiv::ScannedMessage& m) {
        Check(m.offset >= end && m.offset + m.length <= mailbox.size());
        end = m.offset + m.length;
        const QByteArrayView bytes = mailbox.sliced(m.offset, m.length);
        Check(m.bytes == bytes);
        Check(m.header == bytes.first(kiv::MailboxScanner::HeaderSize(bytes)));
        Check(m.hasAttachments == HasAttachmentLine(bytes.sliced(m.header.size())));
        if (const std::optional<kiv::IndexItem> item =
                kiv::IndexItemFromHeader(m.header, m.offset, m.length, m.hasAttachments, format))
            CheckLineReadsBack(*item, reader);
        return true;
    });

    kiv::LineCursor lines(index);
    QByteArrayView line;
    while (lines.Next(&line)) {
        bool readable = false;
        CheckLineReadsBack(reader.Read(line, &readable), reader);
    }
    return 0;
}
