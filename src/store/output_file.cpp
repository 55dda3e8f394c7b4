#include "store/output_file.h"

#include "common/file_writes.h"
#include "store/io_hint_thread.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

namespace kiv {
namespace {

constexpr qsizetype kWriteBuffer = qsizetype{1} << 20;
constexpr qint64 kCopyBlock = qint64{8} << 20;
constexpr qint64 kWritebackStep = qint64{32} << 20;

// Errors by which copy_file_range says it cannot do this copy (another file system, an
// old kernel, a file kind it does not handle) rather than that the copy failed.
bool KernelCopyUnsupported(int error)
{
    return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == EPERM;
}

}  // namespace

OutputFile::OutputFile(const QString& path, IoHintThread& hints, CopyMethod method)
    : hints_(hints),
      fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)),
      ok_(fd_ >= 0),
      error_(ok_ ? 0 : errno),
      method_(method)
{
    buffer_.reserve(kWriteBuffer);
}

void OutputFile::Fail()
{
    if (ok_)
        error_ = errno;
    ok_ = false;
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0) {
        hints_.Drain();
        ::close(fd_);
    }
}

// Goes out in writes of exactly the buffer's size, however large the pieces: far larger
// writes copy more slowly, as what they copy no longer stays in the processor's cache.
void OutputFile::Write(const char* data, qsizetype size)
{
    while (size > 0) {
        const qsizetype part = std::min(size, kWriteBuffer - buffer_.size());
        buffer_.append(data, part);
        data += part;
        size -= part;
        if (buffer_.size() >= kWriteBuffer)
            Flush();
    }
}

bool OutputFile::CopyRange(int sourceFd, qint64 offset, qint64 length)
{
    Flush();
    if (method_ == CopyMethod::Kernel && !KernelCopy(sourceFd, offset, length))
        method_ = CopyMethod::ReadWrite;
    if (ok_ && length > 0)
        ok_ = ReadWriteCopy(sourceFd, offset, length);
    return ok_;
}

bool OutputFile::Finish(mode_t mode)
{
    Flush();
    hints_.Drain();
    if (ok_ && (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0))
        Fail();
    if (::close(fd_) != 0)
        Fail();
    fd_ = -1;
    return ok_;
}

void OutputFile::Flush()
{
    WriteOut(buffer_.constData(), buffer_.size());
    buffer_.resize(0);
}

void OutputFile::WriteOut(const char* data, qint64 size)
{
    while (ok_ && size > 0) {
        const qint64 written = WriteSome(fd_, data, size);
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            Fail();
            return;
        }
        data += written;
        size -= written;
        Advance(written);
    }
}

// Has the kernel start writing out what was written so far, a step at a time, so that the
// final fsync has little left to wait for.
void OutputFile::Advance(qint64 bytes)
{
    written_ += bytes;
    if (written_ - writebackStart_ < kWritebackStep)
        return;
    hints_.StartWriteback(fd_, writebackStart_, written_ - writebackStart_);
    writebackStart_ = written_;
}

// Copies as much as the kernel will; false when it cannot copy between these files at all,
// leaving `offset` and `length` at what is still to copy.
bool OutputFile::KernelCopy(int sourceFd, qint64& offset, qint64& length)
{
    if (WriteFailureArmed())
        return false;  // a copy inside the kernel would pass the armed failure by
    while (ok_ && length > 0) {
        loff_t from = offset;
        const ssize_t copied = ::copy_file_range(sourceFd, &from, fd_, nullptr, static_cast<size_t>(length), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && KernelCopyUnsupported(errno))
            return false;
        if (copied <= 0) {
            if (copied == 0)
                errno = EIO;  // the source ended early
            Fail();
            return true;
        }
        offset += copied;
        length -= copied;
        Advance(copied);
    }
    return true;
}

bool OutputFile::ReadWriteCopy(int sourceFd, qint64 offset, qint64 length)
{
    const qint64 blockSize = std::min(length, kCopyBlock);
    const std::unique_ptr<char[]> block(new char[static_cast<size_t>(blockSize)]);
    while (ok_ && length > 0) {
        const ssize_t got = ::pread(sourceFd, block.get(), static_cast<size_t>(std::min(length, blockSize)), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;  // the source ended early
            Fail();
            return false;
        }
        WriteOut(block.get(), got);
        offset += got;
        length -= got;
    }
    return ok_;
}

}  // namespace kiv
