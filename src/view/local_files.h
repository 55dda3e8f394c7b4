#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kiv {

// The files a shown message may read: only regular files that lie, after every link is
// resolved, inside one of the given folders.

// The canonical path of `path` when it is a regular file inside one of the folders; empty
// otherwise.
QString ContainedFile(const QString& path, const QStringList& folders);

// Where a converted attachment lies: its own path when that is inside the attachment folder,
// else the file of the same name in the folder; empty when neither exists.
QString AttachmentFile(const QString& path, const QString& attachFolder);

// At most `maxBytes` of a file inside the folders; nothing when the file is outside them,
// missing, not regular or larger than that.
std::optional<QByteArray> ReadContainedFile(const QString& path, const QStringList& folders, qint64 maxBytes);

// The local path an image source names: a "file:" URL, taken relative to `base` when it
// is not found as written. "file:///icons/x.gif" is in the program's icon folder, whatever
// that folder is called.
struct ImageFiles {
    QStringList folders;  // where images may come from: the attachment and icon folders
    QString base;         // the folder relative sources start from
    qint64 maxBytes = 16 * 1024 * 1024;
    QString icons;        // the icon folder
};
std::optional<QByteArray> ReadLocalImage(const QUrl& source, const ImageFiles& files);

}  // namespace kiv
