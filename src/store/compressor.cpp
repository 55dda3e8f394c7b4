#include "store/compressor.h"

#include "common/file_writes.h"
#include "store/deletion_list.h"
#include "store/io_hint_thread.h"
#include "store/kept_header.h"
#include "store/mailbox_scanner.h"
#include "store/output_file.h"
#include "store/recovery.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kiv {
namespace {

// Kept bytes of the old file that wait to be copied, so that neighbouring pieces go across
// in one copy. The old file is replaced at the end, so the cached pages of what the scan
// has passed are dropped as it goes, beside the copy, rather than all at once at the rename.
class PendingCopy {
public:
    PendingCopy(OutputFile& out, int source, IoHintThread& hints) : out_(out), source_(source), hints_(hints) {}

    void Add(qint64 offset, qint64 length)
    {
        if (offset != start_ + length_)
            Flush();
        if (length_ == 0)
            start_ = offset;
        length_ += length;
    }

    void Flush()
    {
        if (length_ > 0)
            out_.CopyRange(source_, start_, length_);
        start_ = 0;
        length_ = 0;
    }

    // The scan has passed `end`.
    void Passed(qint64 end)
    {
        const qint64 done = length_ > 0 ? start_ : end;
        if (done - dropped_ < kDropStep)
            return;
        hints_.DropCache(source_, dropped_, done - dropped_);
        dropped_ = done;
    }

private:
    static constexpr qint64 kDropStep = qint64{32} << 20;

    OutputFile& out_;
    int source_;
    IoHintThread& hints_;
    qint64 start_ = 0;
    qint64 length_ = 0;
    qint64 dropped_ = 0;
};

// Writes a kept message: its header as the index has it, and the rest of its bytes from
// the scan's buffer or, for a message too large for that, copied from the old file.
void WriteKept(const ScannedMessage& m, const QByteArray& header, OutputFile& out, PendingCopy& pending)
{
    const bool sameHeader = header == m.header;
    if (!sameHeader || !m.bytes.isEmpty())
        pending.Flush();
    if (!sameHeader)
        out.Write(header.constData(), header.size());
    const qsizetype rest = sameHeader ? 0 : m.header.size();
    if (m.bytes.isEmpty())
        pending.Add(m.offset + rest, m.length - rest);
    else
        out.Write(m.bytes.data() + rest, m.bytes.size() - rest);
}

bool RenameFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Puts the new file in place. The index and deletion list are set aside first and only
// removed once the rename went through; a failed rename puts them back.
QString SetAside(const QString& path)
{
    return path + QStringLiteral(".old");
}

QStringList Companions(const MailboxLocation& box)
{
    return {box.idx(), box.deletions()};
}

// The error text of a compression that could not be finished: the program's own words for
// a full disk, otherwise what failed and where.
QString CompressError(const MailboxLocation& box, const QString& what, const QString& path, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return kCompressWriteError;
    return QStringLiteral("Cannot compress the mailbox %1: cannot %2 %3: %4")
        .arg(box.name(), what, path, SystemErrorText(error));
}

bool Commit(const MailboxLocation& box)
{
    const QStringList companions = Companions(box);
    QStringList setAside;
    for (const QString& path : companions) {
        if (QFileInfo::exists(path) && RenameFile(path, SetAside(path)))
            setAside.append(path);
    }
    if (!RenameFile(box.tmp(), box.mbx())) {
        const int error = errno;
        for (const QString& path : setAside)
            RenameFile(SetAside(path), path);
        errno = error;
        return false;
    }
    SyncFolder(box.folder());
    for (const QString& path : setAside)
        QFile::remove(SetAside(path));
    return true;
}

// Writes the kept messages of the mailbox (open as `source`) to its temp file and flushes it
// to disk, counting them in `result`; false on a failure or when the user stops it.
bool WriteNewFile(const MailboxLocation& box, int source, const std::unordered_set<int>& deleted,
                  const std::unordered_map<int, IndexedState>& states, const StoreProgress& progress,
                  CompressResult& result)
{
    struct stat old {};
    const mode_t mode = ::fstat(source, &old) == 0 ? (old.st_mode & 07777) : 0600;
    IoHintThread hints;
    OutputFile out(box.tmp(), hints);
    PendingCopy pending(out, source, hints);
    ProgressSteps steps(progress, QFileInfo(box.mbx()).size());
    const bool scanned = out.ok() && MailboxScanner::Scan(box.mbx(), [&](const ScannedMessage& m) {
        if (!steps.Reach(m.offset))
            return false;
        if (deleted.count(m.number) || IsMarkedDeleted(m.header)) {
            ++result.removed;
            return true;
        }
        const auto found = states.find(m.number);
        WriteKept(m, RewriteKeptHeader(m.header, m.hasBlankLine, found == states.end() ? nullptr : &found->second), out,
                  pending);
        pending.Passed(m.offset + m.length);
        ++result.kept;
        return out.ok();
    });
    result.cancelled = steps.stopped();
    if (result.cancelled)
        return false;
    pending.Flush();
    if (scanned && out.ok() && out.Finish(mode))
        return true;
    result.error = out.ok() ? CompressError(box, QStringLiteral("read"), box.mbx(), EIO)
                            : CompressError(box, QStringLiteral("write"), box.tmp(), out.error());
    return false;
}

}  // namespace

void RecoverInterruptedCompression(const MailboxLocation& box)
{
    const bool renamePending = QFileInfo::exists(box.tmp());
    for (const QString& path : Companions(box)) {
        if (renamePending && QFileInfo::exists(SetAside(path)) && !QFileInfo::exists(path))
            RenameFile(SetAside(path), path);
        QFile::remove(SetAside(path));
    }
    QFile::remove(box.tmp());
}

CompressResult CompressMailbox(const MailboxLocation& box, const StoreProgress& progress)
{
    CompressResult result;
    const std::unique_ptr<MailboxLock> lock = LockMailbox(box);
    if (!lock->held()) {
        result.error = lock->error();
        return result;
    }
    const std::vector<int> deletionList = ReadDeletionList(box.deletions());
    const std::unordered_set<int> deleted(deletionList.begin(), deletionList.end());
    const std::unordered_map<int, IndexedState> states = ReadIndexedStates(box.idx());
    const int source = ::open(QFile::encodeName(box.mbx()).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        result.error = CompressError(box, QStringLiteral("read"), box.mbx(), errno);
        return result;
    }
    const bool written = WriteNewFile(box, source, deleted, states, progress, result);
    ::close(source);
    if (written && !Commit(box))
        result.error = CompressError(box, QStringLiteral("replace"), box.mbx(), errno);
    if (!written || !result.error.isEmpty()) {
        QFile::remove(box.tmp());
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace kiv
