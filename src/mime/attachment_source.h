#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <functional>

namespace kiv {

// The content of an attachment that stays in its file, read in blocks of about a megabyte
// so that encoding it never holds it whole. A file that cannot be opened or read raises
// MimeError naming it.
class AttachmentSource {
public:
    explicit AttachmentSource(const QString& path);

    // Blocks whose sizes are multiples of 57 bytes, the last one (which may be empty) marked.
    void ForEachBase64Block(const std::function<void(QByteArrayView block, bool last)>& write);
    // Blocks that end after a line feed, except the last; an empty file gives one empty block.
    void ForEachLineBlock(const std::function<void(QByteArrayView block)>& write);
    bool IsAscii();
    QByteArray ReadAll();

private:
    QByteArray Read(qint64 size);

    QString path_;
    QFile file_;
};

}  // namespace kiv
