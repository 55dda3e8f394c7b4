// libFuzzer target: mailbox scanning, index rebuilding and compression over arbitrary mailbox
// bytes, and index loading over arbitrary index, state and deletion files; an index read in
// parts must give what it gives read whole.
#include "store/compressor.h"
#include "store/index_file.h"
#include "store/index_line.h"
#include "store/index_lines.h"
#include "store/mailbox_file.h"
#include "store/mailbox_scanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

bool SameEntries(const kiv::IndexEntries& a, const kiv::IndexEntries& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const kiv::IndexItem& x, const kiv::IndexItem& y) {
        return kiv::IndexItemToString(x) == kiv::IndexItemToString(y);
    });
}

void CheckPartsAgree(const QString& idx, const kiv::DateTimeText& dates)
{
    constexpr int kCounter = 1 << 20;
    const std::optional<kiv::IndexEntries> whole = kiv::ReadIndexLines(idx, 0, {1, 1}, &dates, kCounter);
    for (int pieces = 2; pieces <= 9; ++pieces) {
        const kiv::IndexSplit split{1 + pieces % 3, pieces};
        const std::optional<kiv::IndexEntries> read = kiv::ReadIndexLines(idx, 0, split, &dates, kCounter);
        if (whole.has_value() != read.has_value() || (whole && !SameEntries(*whole, *read)))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const kiv::MailboxLocation box = *kiv::MailboxLocation::Resolve(dir.path(), QStringLiteral("Fuzz"));
    for (const QString& path : {box.mbx(), box.idx(), box.dat(), box.deletions()})
        QFile::remove(path);
    // The input is up to four files separated by a NUL byte: mailbox, index, state, deletions.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0');
    Write(box.mbx(), parts.value(0));
    if (parts.size() > 1)
        Write(box.idx(), parts[1]);
    if (parts.size() > 2)
        Write(box.dat(), parts[2]);
    if (parts.size() > 3)
        Write(box.deletions(), parts[3]);

    const kiv::IndexFormat format;
    kiv::MailboxScanner::Scan(box.mbx(), [&](const kiv::ScannedMessage& m) {
        const auto range = kiv::ReadFileRange(box.mbx(), m.offset, m.length);
        if (!m.bytes.isEmpty() && (!range || m.bytes != *range))
            __builtin_trap();  // the bytes seen in place must be the message as it stands in the file
        return true;
    });
    kiv::LoadIndex(box, format, size % 2 == 0);
    CheckPartsAgree(box.idx(), format.dates);
    const kiv::MailboxIndex rebuilt = *kiv::RebuildIndex(box, format, false);
    kiv::CompressMailbox(box);
    kiv::SaveIndex(box, rebuilt, format, false, false);
    kiv::LoadIndex(box, format, false);
    return 0;
}
