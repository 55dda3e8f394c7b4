#include "store/mailbox_scanner.h"

#include "common/text_file.h"
#include "store/mailbox_text.h"
#include "store/private_headers.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kiv {
namespace {

constexpr char kSeparatorNeedle[] = "\nFrom ";
constexpr size_t kSeparatorNeedleSize = sizeof(kSeparatorNeedle) - 1;
constexpr char kAttachmentNeedle[] = "\nAttachment Converted: \"";
constexpr size_t kAttachmentNeedleSize = sizeof(kAttachmentNeedle) - 1;
static_assert(std::string_view(kAttachmentNeedle + 1) == kAttachmentLinePrefix);
constexpr qint64 kBufferSize = MailboxScanner::kMaxHeaderBlock;
static_assert(kBufferSize >= 2 * MailboxScanner::kMaxInPlace);
constexpr qint64 kMinBufferSize = qint64{64} << 10;

// A window on the file: bytes [0, size) of the buffer lie at file offset base. The file is
// read from a descriptor or, with a negative one, from bytes in memory.
class FileWindow {
public:
    // The buffer is left uninitialised and no larger than the file needs.
    FileWindow(int fd, qint64 fileSize, QByteArrayView memory = {})
        : fd_(fd), capacity_(static_cast<size_t>(std::clamp<qint64>(fileSize + 1, kMinBufferSize, kBufferSize))),
          buffer_(new char[capacity_]), memory_(memory)
    {
    }

    const char* data() const { return buffer_.get(); }
    size_t size() const { return size_; }
    qint64 base() const { return base_; }
    bool atEnd() const { return eof_; }
    bool full() const { return size_ == capacity_; }
    size_t capacity() const { return capacity_; }
    const QString& error() const { return error_; }

    // Drops the bytes before `keepFrom` and reads more; false when nothing more came.
    bool Refill(size_t keepFrom)
    {
        std::memmove(buffer_.get(), buffer_.get() + keepFrom, size_ - keepFrom);
        size_ -= keepFrom;
        base_ += static_cast<qint64>(keepFrom);
        const size_t before = size_;
        while (!eof_ && size_ < capacity_) {
            const ssize_t got = Read(buffer_.get() + size_, capacity_ - size_);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                error_ = QString::fromLocal8Bit(std::strerror(errno));
            if (got <= 0) {
                eof_ = true;
                break;
            }
            size_ += static_cast<size_t>(got);
        }
        return size_ > before;
    }

private:
    ssize_t Read(char* to, size_t count)
    {
        if (fd_ >= 0)
            return ::read(fd_, to, count);
        const size_t got = std::min(count, static_cast<size_t>(memory_.size()));
        std::memcpy(to, memory_.data(), got);
        memory_ = memory_.sliced(static_cast<qsizetype>(got));
        return static_cast<ssize_t>(got);
    }

    int fd_;
    size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    QByteArrayView memory_;
    size_t size_ = 0;
    qint64 base_ = 0;
    bool eof_ = false;
    QString error_;
};

bool IsMarkerAt(const char* at, const char* to, const char* needle, size_t needleSize)
{
    return static_cast<size_t>(to - at) >= needleSize && std::memcmp(at, needle, needleSize) == 0;
}

// The first line end in [from, to) that is followed by a separator line or, when
// `wantAttachment` is set, by a converted-attachment line; the whole marker must lie
// before `to`. Sets *attachment for the latter.
const char* FindMarker(const char* from, const char* to, bool wantAttachment, bool* attachment)
{
    const char* p = from;
    auto check = [&](const char* at) {
        if (IsMarkerAt(at, to, kSeparatorNeedle, kSeparatorNeedleSize))
            return true;
        *attachment = wantAttachment && IsMarkerAt(at, to, kAttachmentNeedle, kAttachmentNeedleSize);
        return *attachment;
    };
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i upperF = _mm_set1_epi8('F');
    const __m128i upperA = _mm_set1_epi8(wantAttachment ? 'A' : 'F');
    for (; to - p >= 17; p += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i starts = _mm_or_si128(_mm_cmpeq_epi8(next, upperF), _mm_cmpeq_epi8(next, upperA));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, newline), starts)));
        for (; mask != 0; mask &= mask - 1) {
            const char* at = p + __builtin_ctz(mask);
            if (check(at))
                return at;
        }
    }
#endif
    for (; p < to; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(to - p)));
        if (!p)
            return nullptr;
        if (check(p))
            return p;
    }
    return nullptr;
}

// Follows a body line that begins with the converted-attachment prefix to its end, over as
// many reads as it takes, and tells whether it is a converted-attachment line (see
// AttachmentLinePath): after trailing white space it ends with the quote that closes a
// non-empty path.
class AttachmentLineCheck {
public:
    bool active() const { return active_; }
    void Start()
    {
        active_ = true;
        seen_ = 0;
        lastText_ = -1;
        last_ = '\0';
    }
    // Reads bytes of the line from `from`; gives its line end, or nullptr when `to` comes first.
    const char* Follow(const char* from, const char* to)
    {
        const auto* newline = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(to - from)));
        const char* stop = newline ? newline : to;
        for (const char* p = stop; p > from; --p) {
            if (!IsAsciiSpace(p[-1])) {
                lastText_ = seen_ + (p - 1 - from);
                last_ = p[-1];
                break;
            }
        }
        seen_ += stop - from;
        return newline;
    }
    // Ends the line; true when it was a converted-attachment line.
    bool Finish()
    {
        active_ = false;
        return last_ == '"' && lastText_ >= 1;
    }

private:
    bool active_ = false;
    qint64 seen_ = 0;      // bytes of the line after the prefix read so far
    qint64 lastText_ = -1;  // where among them the last byte that is not white space lies
    char last_ = '\0';
};

bool StartsWith(const char* from, const char* to, const char* prefix, size_t prefixSize)
{
    return static_cast<size_t>(to - from) >= prefixSize && std::memcmp(from, prefix, prefixSize) == 0;
}

class Scanner {
public:
    Scanner(int fd, qint64 fileSize, const MailboxScanner::Visitor& visit, QByteArrayView memory = {})
        : window_(fd, fileSize, memory), visit_(visit)
    {
    }

    bool Run()
    {
        std::optional<size_t> start = FindFirstSeparator();
        while (start) {
            if (!ScanMessage(*start, &start))
                break;
        }
        return window_.error().isEmpty();
    }

    const QString& error() const { return window_.error(); }

private:
    std::optional<size_t> FindFirstSeparator()
    {
        while (window_.size() < kSeparatorNeedleSize && window_.Refill(0)) {
        }
        if (StartsWith(window_.data(), window_.data() + window_.size(), "From ", 5))
            return 0;
        bool attachment = false;
        for (;;) {
            const char* begin = window_.data();
            const char* found = FindMarker(begin, begin + window_.size(), false, &attachment);
            if (found)
                return static_cast<size_t>(found - begin) + 1;
            const size_t size = window_.size();
            if (!window_.Refill(size > kSeparatorNeedleSize ? size - kSeparatorNeedleSize : 0))
                return std::nullopt;
        }
    }

    // Reads the header block of the message at `start`; gives the position where the
    // header ends and, when the header runs into the next separator line, that position.
    size_t ReadHeader(size_t& start, std::optional<size_t>* nextSeparator)
    {
        size_t lineStart = start;
        message_.hasBlankLine = false;
        message_.hasAttachments = false;
        for (;;) {
            const char* begin = window_.data();
            const char* end = begin + window_.size();
            const char* newline = static_cast<const char*>(std::memchr(begin + lineStart, '\n', end - (begin + lineStart)));
            if (!newline && !window_.atEnd() && !(start == 0 && window_.full())) {
                window_.Refill(start);
                lineStart -= start;
                start = 0;
                continue;
            }
            const char* lineEnd = newline ? newline : end;
            const char* line = begin + lineStart;
            if (lineStart != start) {
                if (IsHeaderEndLine(QByteArrayView(line, lineEnd))) {
                    message_.hasBlankLine = lineEnd > line || newline;
                    return lineStart;
                }
                if (StartsWith(line, lineEnd, "From ", 5)) {
                    *nextSeparator = lineStart;
                    return lineStart;
                }
            }
            if (!newline || lineStart - start > static_cast<size_t>(MailboxScanner::kMaxHeader))
                return static_cast<size_t>(lineEnd - begin);
            lineStart = static_cast<size_t>(newline - begin) + 1;
        }
    }

    // Finds the separator that follows the body starting at `from`; empty at the end of file.
    // While the message from `start` on takes at most half the buffer, reading on keeps it
    // there whole and `start` follows it; once it is larger, `whole` turns false and the
    // bytes searched are dropped. A file smaller than the buffer is read whole at once.
    std::optional<size_t> FindBodyEnd(size_t from, size_t& start, bool& whole)
    {
        size_t searchFrom = from > 0 ? from - 1 : 0;
        AttachmentLineCheck candidate;
        for (;;) {
            const char* begin = window_.data();
            const char* end = begin + window_.size();
            const char* found = nullptr;
            bool attachment = false;
            if (candidate.active()) {
                found = candidate.Follow(begin + searchFrom, end);
                if (found) {
                    message_.hasAttachments = candidate.Finish();
                    searchFrom = static_cast<size_t>(found - begin);
                    continue;
                }
            } else {
                found = FindMarker(begin + searchFrom, end, !message_.hasAttachments, &attachment);
            }
            if (found && !attachment)
                return static_cast<size_t>(found - begin) + 1;
            if (found) {
                candidate.Start();
                searchFrom = static_cast<size_t>(found - begin) + kAttachmentNeedleSize;
                continue;
            }
            if (window_.atEnd()) {
                message_.hasAttachments = message_.hasAttachments || (candidate.active() && candidate.Finish());
                return std::nullopt;
            }
            const size_t size = window_.size();
            const size_t searched = candidate.active() ? size : size > kAttachmentNeedleSize ? size - kAttachmentNeedleSize : 0;
            whole = whole && size - start <= window_.capacity() / 2;
            const size_t keep = whole ? std::min(start, searched) : searched;
            const bool more = window_.Refill(keep);
            searchFrom = searched - keep;
            start = whole ? start - keep : 0;
            if (!more)
                return std::nullopt;
        }
    }

    bool ScanMessage(size_t start, std::optional<size_t>* next)
    {
        message_.number += 1;
        message_.offset = window_.base() + static_cast<qint64>(start);
        std::optional<size_t> nextSeparator;
        const size_t headerEnd = ReadHeader(start, &nextSeparator);
        message_.header.resize(static_cast<qsizetype>(headerEnd - start));
        std::memcpy(message_.header.data(), window_.data() + start, headerEnd - start);
        bool whole = true;
        if (!nextSeparator)
            nextSeparator = FindBodyEnd(headerEnd, start, whole);
        const size_t end = nextSeparator ? *nextSeparator : window_.size();
        message_.length = window_.base() + static_cast<qint64>(end) - message_.offset;
        message_.bytes = whole ? QByteArrayView(window_.data() + start, static_cast<qsizetype>(end - start)) : QByteArrayView();
        *next = nextSeparator;
        return visit_(message_);
    }

    FileWindow window_;
    const MailboxScanner::Visitor& visit_;
    ScannedMessage message_;
};

}  // namespace

qsizetype MailboxScanner::HeaderSize(QByteArrayView message)
{
    const QByteArrayView seen = message.first(std::min<qsizetype>(message.size(), kMaxHeaderBlock));
    qsizetype lineStart = 0;
    for (;;) {
        const qsizetype newline = seen.indexOf('\n', lineStart);
        const qsizetype lineEnd = newline < 0 ? seen.size() : newline;
        const QByteArrayView line = seen.sliced(lineStart, lineEnd - lineStart);
        if (lineStart > 0 && (IsHeaderEndLine(line) || line.startsWith("From ")))
            return lineStart;
        if (newline < 0 || lineStart > kMaxHeader)
            return lineEnd;
        lineStart = newline + 1;
    }
}

bool MailboxScanner::ScanBytes(QByteArrayView bytes, const Visitor& visit)
{
    Scanner scanner(-1, bytes.size(), visit, bytes);
    return scanner.Run();
}

bool MailboxScanner::Scan(const QString& path, const Visitor& visit, QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    struct stat info {};
    Scanner scanner(fd, ::fstat(fd, &info) == 0 ? info.st_size : kBufferSize, visit);
    const bool ok = scanner.Run();
    ::close(fd);
    if (!ok && error)
        *error = QStringLiteral("Cannot read %1: %2").arg(path, scanner.error());
    return ok;
}

}  // namespace kiv
