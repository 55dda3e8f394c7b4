/*
 * Keeps the composer's attachment paths in one text file, one path per line. Record rewrites the
 * whole file from the old list plus the new paths. Contains rereads the file on every call. No
 * state is held between calls except the file's path.
 */
#include "compose/queued_attachments.h"

#include "common/atomic_file.h"
#include "common/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace kiv {

QString QueuedAttachmentsFile(const QString& dataRoot)
{
    return QDir(dataRoot).filePath(QLatin1String(QueuedAttachments::kFileName));
}

QStringList QueuedAttachments::Paths() const
{
    return SplitLines(ReadTextFile(file_).text);
}

bool QueuedAttachments::Record(const QStringList& paths, QString* error) const
{
    // An empty list writes nothing, so entries for files that have since vanished stay in the
    // list.
    if (paths.isEmpty())
        return true;
    QStringList kept;
    QSet<QString> seen;
    // Old entries come first, and a duplicate keeps its first place. A path with a line break
    // would split into two lines, so it is dropped. A missing path is dropped but still marked as
    // seen, so it is not checked again.
    for (const QString& path : Paths() + paths) {
        const bool oneLine = !path.contains(u'\r') && !path.contains(u'\n');
        if (oneLine && !seen.contains(path) && QFileInfo::exists(path))
            kept.append(path);
        seen.insert(path);
    }
    return WriteTextFile(file_, kept, error, kOwnerOnly);
}

bool QueuedAttachments::Contains(const QString& path) const
{
    // An empty path never matches, even if the file holds empty lines.
    return !path.isEmpty() && Paths().contains(path);
}

}  // namespace kiv
