#include "store/compressor.h"

#include "app/comma_text.h"
#include "app/text_file.h"
#include "store/deletion_list.h"
#include "store/index_item.h"
#include "store/mailbox_file.h"
#include "store/mailbox_scanner.h"
#include "store/output_file.h"
#include "store/recovery.h"
#include "store/private_headers.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kiv {
namespace {

struct OldState {
    QByteArray statusLine;
    QByteArray mark;
};

std::unordered_map<int, OldState> ReadOldStates(const QString& idxPath)
{
    std::unordered_map<int, OldState> states;
    QStringList lines = SplitLines(ReadTextFile(idxPath).text);
    if (!lines.isEmpty())
        lines.removeFirst();
    for (const QString& line : lines) {
        QStringList f = FromCommaText(line);
        while (f.size() < 12)
            f.append(QStringLiteral("0"));
        bool ok = false;
        const int number = f[0].toInt(&ok);
        if (!ok)
            continue;
        const QString letters = ImageToStatus(f[1].toInt(), QString());
        const int mark = f[11].toInt();
        states[number] = {"Status: " + letters.toLatin1(),
                          QByteArray::number(mark >= 0 && mark <= kMaxMark ? mark : 0)};
    }
    return states;
}

QByteArrayList SplitKeepingEnds(const QByteArray& bytes)
{
    QByteArrayList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        lines.append(bytes.mid(start, end - start));
        start = end;
    }
    return lines;
}

bool ValueHasLetter(const QByteArray& line, char letter)
{
    const QByteArray value = line.mid(line.indexOf(':') + 1).toLower();
    return value.contains(static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
}

bool IsMarkedDeleted(const QByteArray& header)
{
    for (const QByteArray& line : SplitKeepingEnds(header)) {
        if (line.size() >= 7 && qstrnicmp(line.constData(), "status:", 7) == 0 && ValueHasLetter(line, 'D'))
            return true;
    }
    return false;
}

// The header block of a kept message with its status and marking brought in line with
// the index.
QByteArray RewriteHeader(const QByteArray& header, bool hasBlankLine, const OldState* old)
{
    bool statusPending = true;
    bool markPending = true;
    bool encrypted = false;
    QByteArray out;
    out.reserve(header.size() + 64);
    for (QByteArray line : SplitKeepingEnds(header)) {
        const QByteArray lower = line.toLower();
        if (lower.startsWith("x-encrypted-by:") && lower.contains(kProductTag.data())) {
            encrypted = true;
            statusPending = true;
        } else if (line.startsWith("Status:") && statusPending) {
            if (old)
                line = old->statusLine + "\r\n";
            const qsizetype x = line.toLower().indexOf('x', 7);
            if (encrypted)
                line = "Status: X\r\n";
            else if (x >= 0)
                line = line.left(x) + line.mid(x + 1).trimmed() + "R\r\n";
            statusPending = false;
        } else if (line.startsWith("X-Mark:") && markPending) {
            if (old)
                line = "X-Mark: " + old->mark + "\r\n";
            markPending = false;
        }
        out += line;
    }
    if (hasBlankLine) {
        if (statusPending)
            out += encrypted ? "Status: X\r\n" : "Status: R\r\n";
        if (markPending && old)
            out += "X-Mark: " + old->mark + "\r\n";
    }
    return out;
}

// Kept bytes of the old file that wait to be copied, so that neighbouring pieces go across
// in one copy.
class PendingCopy {
public:
    PendingCopy(OutputFile& out, int source) : out_(out), source_(source) {}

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

private:
    OutputFile& out_;
    int source_;
    qint64 start_ = 0;
    qint64 length_ = 0;
};

bool RenameFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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

bool Commit(const MailboxLocation& box)
{
    const QStringList companions = Companions(box);
    QStringList setAside;
    for (const QString& path : companions) {
        if (QFileInfo::exists(path) && RenameFile(path, SetAside(path)))
            setAside.append(path);
    }
    if (!RenameFile(box.tmp(), box.mbx())) {
        for (const QString& path : setAside)
            RenameFile(SetAside(path), path);
        return false;
    }
    SyncFolder(box.folder());
    for (const QString& path : setAside)
        QFile::remove(SetAside(path));
    return true;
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

CompressResult CompressMailbox(const MailboxLocation& box)
{
    CompressResult result;
    RecoverInterruptedWrites(box);
    const std::vector<int> deletionList = ReadDeletionList(box.deletions());
    const std::unordered_set<int> deleted(deletionList.begin(), deletionList.end());
    const std::unordered_map<int, OldState> states = ReadOldStates(box.idx());
    const int source = ::open(QFile::encodeName(box.mbx()).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        result.error = kCompressWriteError;
        return result;
    }
    bool copied = false;
    {
        OutputFile out(box.tmp());
        PendingCopy pending(out, source);
        const bool scanned = out.ok() && MailboxScanner::Scan(box.mbx(), [&](const ScannedMessage& m) {
            if (deleted.count(m.number) || IsMarkedDeleted(m.header)) {
                ++result.removed;
                return true;
            }
            const auto found = states.find(m.number);
            const QByteArray header = RewriteHeader(m.header, m.hasBlankLine, found == states.end() ? nullptr : &found->second);
            if (header == m.header) {
                pending.Add(m.offset, m.length);
            } else {
                pending.Flush();
                out.Write(header.constData(), header.size());
                pending.Add(m.offset + m.header.size(), m.length - m.header.size());
            }
            ++result.kept;
            return out.ok();
        });
        pending.Flush();
        copied = scanned && out.ok() && out.Finish();
    }
    ::close(source);
    if (!copied || !Commit(box)) {
        QFile::remove(box.tmp());
        result.error = kCompressWriteError;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace kiv
