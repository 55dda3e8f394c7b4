/*
 * Does the low-level work on mailbox files: appending stored text, reading messages back and
 * building the stored form. Reads take a known byte range when it still begins with a separator
 * line, and otherwise scan the file for the message's number. Before writing, AppendToFile leaves
 * a ".append" note holding the file's former size. The next append calls RecoverInterruptedAppend,
 * which cuts a larger file back to that size. With keepNote, the note survives a successful append
 * until FinishAppend removes it.
 */
#include "store/mailbox_file.h"

#include "common/file_writes.h"
#include "common/text_file.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_text.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {
namespace {

bool EndsWithLineEnd(int fd, qint64 size)
{
    char last = '\n';
    // pread reads the last byte without moving the file offset; an empty file counts as ending a
    // line, and a failed read as not.
    return size == 0 || (::pread(fd, &last, 1, size - 1) == 1 && last == '\n');
}

QString AppendMarker(const QString& path)
{
    return path + QStringLiteral(".append");
}

// The separator line for a message text that lacks one: "From " + sender address + " " +
// Date value, both read from its header block (after any leading empty lines).
QByteArray SeparatorLineFor(QByteArrayView messageText)
{
    LineCursor lines(messageText);
    QByteArrayView line;
    qsizetype start = 0;
    // Leading lines matched by IsHeaderEndLine are skipped, with start moved past each.
    while (lines.Next(&line) && IsHeaderEndLine(line))
        start = lines.position();
    const QByteArrayView rest = messageText.sliced(start);
    // Only the header block is searched, so a "From:" or "Date:" in the body is not used.
    const QByteArrayView headers = rest.first(MailboxScanner::HeaderSize(rest));
    const QString sender = ExtractAddress(QString::fromUtf8(HeaderValue("From:", headers)));
    return SingleLineBytes("From " + sender.toUtf8() + ' ' + HeaderValue("Date:", headers));
}

// Calls `emit` with the pieces of the stored text of a message, in order: each line with a
// CR LF, and a ">" in front of every line after the first that begins with "From ".
template <typename Emit>
void ForEachStoredPiece(QByteArrayView messageText, Emit&& emit)
{
    LineCursor lines(messageText);
    QByteArrayView line;
    for (bool first = true; lines.Next(&line); first = false) {
        // Quoting keeps a body line that starts with "From " from being taken for the separator of
        // a new message.
        if (!first && line.startsWith("From "))
            emit(QByteArrayView(">"));
        emit(line);
        // Every line ends in CR LF whatever its ending was, so a last line without one gains it.
        emit(QByteArrayView("\r\n"));
    }
}

}  // namespace

// Mail is private: new mailbox files are readable by their owner only.
bool CreateEmptyMailboxFile(const QString& path)
{
    QFile file(path);
    // NewOnly fails on an existing file; that then counts as success and its permissions are left
    // as they are.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.setPermissions(kOwnerOnly);
    return QFileInfo::exists(path);
}

int FindLastIndex(const QString& path)
{
    int count = 0;
    // Returning true continues the scan; the result is the last message's number, or 0 when none
    // is found.
    MailboxScanner::Scan(path, [&count](const ScannedMessage& m) {
        count = m.number;
        return true;
    });
    return count;
}

std::optional<QByteArray> ReadFileRange(const QString& path, qint64 offset, qint64 length)
{
    QFile file(path);
    // The read may return fewer than `length` bytes near the end of the file.
    if (offset < 0 || length < 0 || !file.open(QIODevice::ReadOnly) || offset >= file.size())
        return std::nullopt;
    if (!file.seek(offset))
        return std::nullopt;
    return file.read(length);
}

std::optional<QByteArray> ReadMessageByNumber(const QString& path, int number)
{
    std::optional<ScannedMessage> found;
    MailboxScanner::Scan(path, [&](const ScannedMessage& m) {
        if (m.number == number)
            found = m;
        // The scan stops at the first number at or above `number`, which relies on ascending
        // numbering.
        return m.number < number;
    });
    if (!found)
        return std::nullopt;
    return ReadFileRange(path, found->offset, found->length);
}

std::optional<QByteArray> ReadMessageBytes(int number, qint64 offset, qint64 length, const QString& path,
                                           bool* rangeStale)
{
    std::optional<QByteArray> bytes;
    // A negative length means no known range, so only the scan is tried.
    if (length >= 0) {
        bytes = ReadFileRange(path, offset, length);
        // A range that no longer begins with a separator line is flagged stale, and the scan is
        // used instead.
        if (!bytes || !bytes->startsWith("From ")) {
            *rangeStale = true;
            bytes.reset();
        }
    }
    if (!bytes)
        bytes = ReadMessageByNumber(path, number);
    return bytes;
}

ExtractResult ExtractLines(int number, qint64 offset, const QString& path, QByteArrayList& lines, qint64 length)
{
    ExtractResult result;
    const std::optional<QByteArray> bytes = ReadMessageBytes(number, offset, length, path, &result.rangeStale);
    // rangeStale can be set even when the scan then finds the message.
    lines = bytes ? SplitMessageLines(*bytes) : QByteArrayList();
    result.ok = bytes.has_value();
    return result;
}

bool RecoverInterruptedAppend(const QString& path)
{
    QFile marker(AppendMarker(path));
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    // The note holds the former size as decimal text; an unreadable or negative one leaves the
    // file as it is.
    const qint64 formerSize = marker.readAll().trimmed().toLongLong(&ok);
    marker.close();
    // A file that cannot be cut back keeps its note, so the next recovery tries again.
    if (ok && formerSize >= 0 && QFileInfo(path).size() > formerSize && !QFile::resize(path, formerSize))
        return true;
    // Returns true whenever a note existed, whether or not anything was cut.
    marker.remove();
    return true;
}

void FinishAppend(const QString& path)
{
    QFile::remove(AppendMarker(path));
}

AppendResult AppendToFile(const QString& path, const QByteArray& bytes, bool keepNote)
{
    AppendResult result;
    // A torn earlier append is cut back first, so the size measured below excludes it.
    RecoverInterruptedAppend(path);
    // A missing file is created owner-only; there is no O_APPEND, as the position is set with
    // lseek.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        result.error = QStringLiteral("Cannot open %1: %2").arg(path, SystemErrorText(errno));
        return result;
    }
    struct stat info {};
    const bool sized = ::fstat(fd, &info) == 0;
    const qint64 formerSize = sized ? info.st_size : 0;
    QByteArray data = bytes;
    // A CR LF is added when the old content lacks a final line end, so the new text starts on its
    // own line.
    if (!EndsWithLineEnd(fd, formerSize))
        data.prepend("\r\n");
    QFile marker(AppendMarker(path));
    // The note is written and flushed before any data, so a crash during the write leaves the
    // former size for recovery.
    const bool written = sized && marker.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         marker.write(QByteArray::number(formerSize)) > 0 && marker.flush() &&
                         ::lseek(fd, formerSize, SEEK_SET) == formerSize &&
                         WriteAllBytes(fd, data.constData(), data.size());
    // errno is kept before close can change it; a close error is reported only when the write
    // itself succeeded.
    int error = errno;
    const bool closed = ::close(fd) == 0;
    if (written && !closed)
        error = errno;
    if (!written || !closed) {
        result.error = QStringLiteral("Cannot write %1: %2").arg(path, SystemErrorText(error));
        // On failure the file is cut back to its former size, dropping partial data.
        if (!QFile::resize(path, formerSize))
            result.error += QStringLiteral(" (the file could not be cut back)");
    }
    marker.close();
    // The note stays only after a successful append with keepNote.
    if (!result.error.isEmpty() || !keepNote)
        marker.remove();
    if (!result.error.isEmpty())
        return result;
    result.ok = true;
    result.length = bytes.size();
    // The offset skips any CR LF added in front: a former size of 100 without a final line end
    // gives offset 102.
    result.offset = formerSize + (data.size() - bytes.size());
    return result;
}

QByteArray BuildStoredText(const QByteArray& messageText)
{
    // Text that already begins with a separator line keeps it; otherwise one is built from its
    // headers.
    const QByteArray separator = IsSeparatorLine(messageText) ? QByteArray() : SeparatorLineFor(messageText) + "\r\n";
    qsizetype size = separator.size();
    // A first pass sizes the result, so the second writes into a single allocation.
    ForEachStoredPiece(messageText, [&size](QByteArrayView piece) { size += piece.size(); });
    QByteArray text(size, Qt::Uninitialized);
    char* out = text.data();
    auto write = [&out](QByteArrayView piece) {
        std::memcpy(out, piece.data(), static_cast<size_t>(piece.size()));
        out += piece.size();
    };
    write(separator);
    ForEachStoredPiece(messageText, write);
    return text;
}

}  // namespace kiv
