/*
 * Reads, rebuilds and writes a mailbox's ".idx" index and keeps it tied to the mailbox file and
 * its ".dat" state. The header line holds a stamp of the mailbox file's modification time, the
 * message counter and the entry count. LoadIndex uses the stored entries when that stamp matches
 * the file, or when the ".dat" says Updated; otherwise it gives nothing, and RebuildIndex can scan
 * the mailbox file instead. SaveIndex writes the index and then the ".dat" under the mailbox lock,
 * and every path reverses the list when new messages go on top.
 */
#include "store/index_file.h"

#include "common/comma_text.h"
#include "common/text_file.h"
#include "store/deletion_list.h"
#include "store/index_line.h"
#include "store/index_lines.h"
#include "store/line_reader.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_state.h"
#include "store/recovery.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace kiv {
namespace {

constexpr double kMsecsPerDay = 86400000.0;
constexpr size_t kHeaderBlock = 4096;  // the header line is read here, the entries by parts
// Day zero of the stamp: a stamp counts days after this instant, so 0.5 is twelve hours after it.
const QDateTime kStampEpoch(QDate(1899, 12, 30), QTime(0, 0));

// A comma is read as the decimal point: "45000,5" is 45000.5 days, or 45000.5 × 86,400,000 =
// 3,888,043,200,000 ms. A text that does not parse, is not finite or exceeds 3e6 in magnitude
// gives nothing.
std::optional<qint64> StampMsecs(const QString& stamp)
{
    bool ok = false;
    const double days = QString(stamp).replace(u',', u'.').trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(days) || std::abs(days) > 3.0e6)
        return std::nullopt;
    return static_cast<qint64>(std::llround(days * kMsecsPerDay));
}

qint64 FileMsecs(const QString& path)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    return kStampEpoch.msecsTo(modified);
}

bool StampMatches(const QString& stamp, const QString& mbxPath)
{
    const std::optional<qint64> msecs = StampMsecs(stamp);
    // The stamp matches when it lies within 1 ms of the file's modification time, either way; a
    // missing mailbox file never matches.
    return msecs && QFileInfo::exists(mbxPath) && std::abs(*msecs - FileMsecs(mbxPath)) <= 1;
}

std::optional<int> ReadCounter(const QStringList& header, const MailboxLocation& box, const MailboxState& state,
                               bool* trusted)
{
    int counter = -1;
    *trusted = false;
    // A mismatched stamp is accepted only when the ".dat" says Updated. The ".dat" Global then
    // becomes the counter and is marked trusted, which makes LoadIndex skip its check of the
    // counter against the entries.
    if (!header.isEmpty() && !StampMatches(header[0], box.mbx())) {
        if (!state.updated)
            return std::nullopt;
        *trusted = true;
        counter = state.global;
    }
    // A matching stamp, an empty header or a Global of -1 falls through to the header's second
    // field.
    if (counter == -1 && header.size() >= 2) {
        bool ok = false;
        counter = header[1].toInt(&ok);
        if (!ok)
            counter = -1;
    }
    // An unparsed or negative counter, including the -1 left when nothing gave one, makes the
    // index unusable.
    if (counter < 0)
        return std::nullopt;
    return counter;
}

void NoteDeletions(MailboxIndex& index, const MailboxLocation& box)
{
    if (!QFileInfo::exists(box.deletions()))
        return;
    // Each line of the ".d" file counts as one pending deletion.
    const int count = static_cast<int>(SplitLines(ReadTextFile(box.deletions()).text).size());
    const int entries = static_cast<int>(index.items.size());
    // With integer division, 50 entries and 6 pending deletions already recommend compression,
    // because 6 > 50 / 10 = 5.
    if (count > entries / 10 || count > 100) {
        index.compressRecommended = true;
        index.changed = true;
    }
    index.pendingDeletions = count;
}

}  // namespace

QString IndexStamp(const QString& mbxPath)
{
    if (!QFileInfo::exists(mbxPath))
        return QStringLiteral("0");
    // The stamp has ten decimals of a day: a file modified twelve hours after the epoch gives
    // "0.5000000000".
    return QString::number(static_cast<double>(FileMsecs(mbxPath)) / kMsecsPerDay, 'f', 10);
}

int IndexHeaderCount(const QString& idxPath)
{
    QFile file(idxPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = file.readLine(kHeaderBlock);
    // Only the first line is read, up to kHeaderBlock bytes. Its third field is the entry count,
    // and a missing or unreadable field gives 0.
    return FromCommaText(DecodeLegacyText(line.trimmed())).value(2).toInt();
}

QString IndexHeaderLine(const QString& stamp, int counter, qsizetype count)
{
    // Only a real stamp is quoted: stamp 45000.5 with counter 12 and 10 entries gives the stamp in
    // double quotes followed by ", 12, 10", while "0" stays bare as "0, 12, 10".
    const QString first = stamp == QLatin1String("0") ? stamp : u'"' + stamp + u'"';
    return first + QStringLiteral(", ") + QString::number(counter) + QStringLiteral(", ") + QString::number(count);
}

std::optional<MailboxIndex> LoadIndex(const MailboxLocation& box, const IndexFormat& format, bool addToTop)
{
    QFile file(box.idx());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    LineReader lines(file, kHeaderBlock);
    QByteArrayView line;
    // The LineReader reads only the header line. The entries are then read by path, starting just
    // past that line, in the parts that SplitIndexReading chooses.
    const QStringList header =
        lines.Next(&line) ? FromCommaText(DecodeLegacyText(line.toByteArray())) : QStringList();
    const MailboxState state = ReadMailboxState(box.dat());
    bool trusted = false;
    const std::optional<int> counter = ReadCounter(header, box, state, &trusted);
    // The index is refused when the ".dat" records a date order other than the current format's.
    if (!counter || (state.dateOrder != -1 && state.dateOrder != format.DateOrder()))
        return std::nullopt;
    // An index from before the date format was recorded has its dates checked one by one.
    const DateTimeText* dates = state.dateOrder == -1 ? &format.dates : nullptr;
    const qint64 from = lines.Position();
    std::optional<IndexEntries> items =
        ReadIndexLines(box.idx(), from, SplitIndexReading(file.size() - from), dates, *counter);
    if (!items)
        return std::nullopt;
    MailboxIndex index;
    index.counter = *counter;
    index.items = std::move(*items);
    // An untrusted counter must cover every entry: a counter of 5 with 6 entries refuses the
    // index.
    if (!trusted && index.counter < static_cast<int>(index.items.size()))
        return std::nullopt;
    // The file is oldest first, so reversing gives the newest-first list; SaveIndex reverses it
    // back when writing.
    if (addToTop)
        std::reverse(index.items.begin(), index.items.end());
    NoteDeletions(index, box);
    return index;
}

std::optional<MailboxIndex> RebuildIndex(const MailboxLocation& box, const IndexFormat& format, bool addToTop,
                                         const StoreProgress& progress)
{
    MailboxIndex index;
    const std::vector<int> deletions = ReadDeletionList(box.deletions());
    // Every scanned message is looked up among the ".d" numbers, so they go into a hash set.
    const std::unordered_set<int> deleted(deletions.begin(), deletions.end());
    int skipped = 0;
    ProgressSteps steps(progress, QFileInfo(box.mbx()).size());
    MailboxScanner::Scan(box.mbx(), [&](const ScannedMessage& m) {
        // When progress calls for a stop, the callback returns false; stopped() then turns the
        // whole rebuild into nothing.
        if (!steps.Reach(m.offset))
            return false;
        // The counter follows every scanned message, deleted ones included, so it ends at the
        // number of the last message in the file.
        index.counter = m.number;
        if (deleted.count(m.number)) {
            ++skipped;
            return true;
        }
        // A message whose status letters mark it deleted yields no item and is dropped without
        // counting as skipped.
        std::optional<IndexItem> item = IndexItemFromHeader(m.header, m.offset, m.length, m.hasAttachments, format);
        if (item) {
            item->number = m.number;
            index.items.push_back(std::move(*item));
        }
        return true;
    });
    if (steps.stopped())
        return std::nullopt;
    // Compression is recommended when skipped messages outnumber a quarter of the kept entries:
    // 100 entries with 26 skipped gives 100 / 4 = 25 < 26.
    if (static_cast<int>(index.items.size()) / 4 < skipped)
        index.compressRecommended = true;
    index.pendingDeletions = static_cast<int>(deletions.size());
    // A rebuilt index is always marked changed, so it gets saved.
    index.changed = true;
    if (addToTop)
        std::reverse(index.items.begin(), index.items.end());
    return index;
}

bool SaveIndex(const MailboxLocation& box, const MailboxIndex& index, const IndexFormat& format, bool addToTop,
               bool stale, QString* error)
{
    // The whole file is built in memory before the lock is taken, so the lock is held only for the
    // two writes.
    QByteArray bytes;
    // A stale save writes the stamp "0", which reads as the epoch and so does not match the
    // mailbox file's time on the next load.
    const QString stamp = stale ? QStringLiteral("0") : IndexStamp(box.mbx());
    bytes += IndexHeaderLine(stamp, index.counter, static_cast<qsizetype>(index.items.size())).toUtf8() + "\r\n";
    auto add = [&bytes](const IndexItem& item) { bytes += IndexItemToString(item).toUtf8() + "\r\n"; };
    // Under addToTop the entries are kept newest first, so they are written in reverse to keep the
    // file oldest first.
    if (addToTop)
        std::for_each(index.items.rbegin(), index.items.rend(), add);
    else
        std::for_each(index.items.begin(), index.items.end(), add);
    const std::unique_ptr<MailboxLock> lock = LockMailbox(box);
    if (!lock->held()) {
        if (error)
            *error = lock->error();
        return false;
    }
    // The ".dat" is written only after the ".idx" write has succeeded.
    return WriteFileAtomically(box.idx(), bytes, error) &&
           WriteSavedIndexState(box.dat(), index.counter, static_cast<int>(index.items.size()), format.DateOrder(),
                                error);
}

}  // namespace kiv
