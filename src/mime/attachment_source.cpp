/*
 * Opens an attachment file once and reads it forward in fixed-size blocks. All the public readers
 * share the file's read position, so each one starts where the previous one stopped. Every read
 * failure is raised as MimeError with the path and Qt's reason.
 */
#include "mime/attachment_source.h"

#include "mime/charset.h"
#include "mime/mime_errors.h"

namespace kiv {
namespace {

// This is 1,050,624 bytes. Every 57 input bytes encode to one 76-character base64 line, so each
// full block encodes to whole lines.
constexpr qint64 kBlockSize = 57 * 18 * 1024;  // whole base64 lines, about a megabyte

}  // namespace

AttachmentSource::AttachmentSource(const QString& path) : path_(path), file_(path)
{
    if (!file_.open(QIODevice::ReadOnly))
        throw MimeError(QStringLiteral("The attachment ") + path + QStringLiteral(" could not be read: ") + file_.errorString());
}

QByteArray AttachmentSource::Read(qint64 size)
{
    QByteArray block(size, Qt::Uninitialized);
    // A short count is not an error; only a negative one is, and the block is then cut to the
    // bytes that arrived.
    const qint64 got = file_.read(block.data(), size);
    if (got < 0)
        throw MimeError(QStringLiteral("The attachment ") + path_ + QStringLiteral(" could not be read: ") + file_.errorString());
    block.truncate(got);
    return block;
}

void AttachmentSource::ForEachBase64Block(const std::function<void(QByteArrayView, bool)>& write)
{
    // Reads one block ahead so the final block can be flagged. For example, a 2,000,000-byte file
    // gives a full block of 1,050,624 bytes marked false, then 949,376 bytes marked true.
    QByteArray block = Read(kBlockSize);
    for (;;) {
        if (block.size() < kBlockSize) {  // a short read is the end of the file
            write(block, true);
            return;
        }
        QByteArray next = Read(kBlockSize);
        if (next.isEmpty()) {
            write(block, true);
            return;
        }
        write(block, false);
        block = std::move(next);
    }
}

void AttachmentSource::ForEachLineBlock(const std::function<void(QByteArrayView)>& write)
{
    QByteArray pending;
    bool wroteAny = false;
    for (;;) {
        const QByteArray block = Read(kBlockSize);
        pending += block;
        const qsizetype feed = block.lastIndexOf('\n');  // only the new bytes: a long line stays linear
        // The cut falls just past the last line feed of the new bytes. For example, pending "ab"
        // plus block "c\nd" gives "abc\nd", feed 1, cut 5−3+1+1=4, so "abc\n" is written and "d"
        // is kept. At end of file everything still pending goes out.
        const qsizetype cut = block.isEmpty() ? pending.size() : feed < 0 ? 0 : pending.size() - block.size() + feed + 1;
        // Only an empty file reaches end of file with nothing written, which gives the one empty
        // block.
        if (cut > 0 || (block.isEmpty() && !wroteAny)) {
            write(QByteArrayView(pending).first(cut));
            wroteAny = true;
            pending.remove(0, cut);
        }
        if (block.isEmpty())
            return;
    }
}

bool AttachmentSource::IsAscii()
{
    for (QByteArray block = Read(kBlockSize); !block.isEmpty(); block = Read(kBlockSize)) {
        if (!kiv::IsAscii(block))
            return false;
    }
    return true;
}

QByteArray AttachmentSource::ReadAll()
{
    // readAll reads from the current position, so it returns only what no earlier reader consumed.
    QByteArray all = file_.readAll();
    if (file_.error() != QFileDevice::NoError)
        throw MimeError(QStringLiteral("The attachment ") + path_ + QStringLiteral(" could not be read: ") + file_.errorString());
    return all;
}

}  // namespace kiv
