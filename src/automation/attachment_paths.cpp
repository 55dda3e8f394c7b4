/*
 * Records paths taken from messages and tests paths against a folder; Note and Contains both clean
 * the path first, so "a/./b" and "a/b" count as one entry.
 */
#include "automation/attachment_paths.h"

#include <QDir>
#include <QFileInfo>

namespace kiv {

void AttachmentPaths::Note(const QString& path) { paths_.insert(QDir::cleanPath(path)); }

bool AttachmentPaths::Contains(const QString& path) const { return paths_.contains(QDir::cleanPath(path)); }

bool InsideFolder(const QString& path, const QString& folder)
{
    const QFileInfo entry(QDir::cleanPath(path));
    const QString parent = entry.dir().canonicalPath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (parent.isEmpty() || root.isEmpty() || entry.fileName().isEmpty())
        return false;
    const QString resolved = parent + QLatin1Char('/') + entry.fileName();
    // The added separator keeps a folder "/mail/att" from matching a sibling such as
    // "/mail/attic".
    return resolved.startsWith(root + QLatin1Char('/'));
}

}  // namespace kiv
