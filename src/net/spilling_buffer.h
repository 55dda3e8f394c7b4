#pragma once

#include <QByteArray>
#include <QIODevice>
#include <memory>

#include "net/temp_file_stream.h"

namespace kiv {

// A read-write stream held in memory while it is small; once it would pass `memoryLimit`
// bytes, all of it moves into a temporary file (TmsTempFileStream) and goes on there. A
// download of ordinary size then costs no file, and one of any size never fills memory.
// Opened for reading and writing on construction. A write fails, with the reason as the
// error string, when the temporary file cannot be made or written.
class SpillingBuffer : public QIODevice {
public:
    static constexpr qint64 kDefaultMemoryLimit = qint64{8} << 20;

    explicit SpillingBuffer(qint64 memoryLimit = kDefaultMemoryLimit);

    qint64 size() const override;
    bool isSequential() const override { return false; }
    // True once the bytes have moved into the temporary file.
    bool spilled() const { return file_ != nullptr; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool Spill();

    qint64 memoryLimit_;
    QByteArray memory_;
    std::unique_ptr<TmsTempFileStream> file_;
};

}  // namespace kiv
