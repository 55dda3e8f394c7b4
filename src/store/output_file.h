#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace kiv {

class IoHintThread;

// A new file written front to back: small pieces are gathered in a large buffer, byte
// ranges of another file are copied inside the kernel where it can (copy_file_range), and
// Finish makes the whole file durable. Writing out to the disk starts, on the hint thread,
// while the file is still being written. After any failure ok() stays false.
class OutputFile {
public:
    enum class CopyMethod { Kernel, ReadWrite };

    // Creates (or empties) the file with mode 0600. ReadWrite never tries the kernel copy.
    OutputFile(const QString& path, IoHintThread& hints, CopyMethod method = CopyMethod::Kernel);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool ok() const { return ok_; }
    // The system's error number of the first failure; 0 while ok().
    int error() const { return error_; }

    void Write(const char* data, qsizetype size);
    // Appends `length` bytes of `sourceFd` from `offset`; false when they are not all there.
    bool CopyRange(int sourceFd, qint64 offset, qint64 length);
    // Writes what is left, gives the file `mode`, flushes it to the disk and closes it.
    bool Finish(mode_t mode = 0600);

private:
    void Flush();
    void WriteOut(const char* data, qint64 size);
    void Advance(qint64 bytes);
    void Fail();
    bool KernelCopy(int sourceFd, qint64& offset, qint64& length);
    bool ReadWriteCopy(int sourceFd, qint64 offset, qint64 length);

    IoHintThread& hints_;
    int fd_;
    bool ok_;
    int error_ = 0;
    CopyMethod method_;
    QByteArray buffer_;
    qint64 written_ = 0;
    qint64 writebackStart_ = 0;
};

}  // namespace kiv
