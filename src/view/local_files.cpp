/*
 * Confines file reads to chosen folders by resolving each path to its canonical form and comparing
 * it with each folder's canonical path. AttachmentFile and ReadLocalImage try several candidate
 * paths, but each candidate passes through ContainedFile and is checked on its own.
 */
#include "view/local_files.h"

#include "mime/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kiv {

QString ContainedFile(const QString& path, const QStringList& folders)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // Resolves symbolic links and ".." and is empty for a missing file, which is then refused.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return {};
    for (const QString& folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // The appended "/" keeps "/mail/att" from matching "/mail/attic/x", and the folder itself
        // never matches.
        if (!root.isEmpty() && canonical.startsWith(root + u'/'))
            return canonical;
    }
    return {};
}

QString AttachmentFile(const QString& path, const QString& attachFolder)
{
    const QStringList folders{attachFolder};
    const QString asWritten = ContainedFile(path, folders);
    if (!asWritten.isEmpty())
        return asWritten;
    const QString name = FileNamePart(path);
    // "." or ".." would name the folder or its parent, not a file inside it.
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    return ContainedFile(QDir(attachFolder).filePath(name), folders);
}

std::optional<QByteArray> ReadContainedFile(const QString& path, const QStringList& folders, qint64 maxBytes)
{
    const QString contained = ContainedFile(path, folders);
    if (contained.isEmpty())
        return std::nullopt;
    QFile file(contained);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    // Reading one byte past the limit catches a file that grew after the size check: with maxBytes
    // 10, reading eleven bytes means refusal.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ReadLocalImage(const QUrl& source, const ImageFiles& files)
{
    if (!source.isLocalFile())
        return std::nullopt;
    const QString path = source.toLocalFile();
    if (auto bytes = ReadContainedFile(path, files.folders, files.maxBytes))
        return bytes;
    if (files.base.isEmpty() && files.icons.isEmpty())
        return std::nullopt;
    QString relative = path;
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    const QString iconsPrefix = QStringLiteral("icons/");
    if (!files.icons.isEmpty() && relative.startsWith(iconsPrefix, Qt::CaseInsensitive)) {
        const QString icon = QDir(files.icons).filePath(relative.sliced(iconsPrefix.size()));
        if (auto bytes = ReadContainedFile(icon, files.folders, files.maxBytes))
            return bytes;
    }
    return ReadContainedFile(QDir(files.base).filePath(relative), files.folders, files.maxBytes);
}

}  // namespace kiv
