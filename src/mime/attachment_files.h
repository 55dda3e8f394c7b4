#pragma once

#include <QByteArray>
#include <QString>

namespace kiv {

// How attachment files are written into the attachment folder.
struct AttachmentSettings {
    QString folder;                // the attachment folder, an existing directory
    bool overwriteAttach = false;  // "OverwriteAttach"
    QString overwriteExt;          // "OverwriteExt": extensions that may be replaced
};

// "photo" gives "photo1", "photo1" gives "photo2", "photo9" gives "photo10".
QString NextFreeName(const QString& base);

// Deletes \ / : * ? " < > | from a name.
QString RemoveInvalidChars(const QString& name);

// A file name that is safe to create in the folder: the last element of any path, without
// the characters above or control characters, "att" when nothing usable is left, and at
// most 255 bytes of UTF-8.
QString CleanAttachmentName(const QString& fileName);

// Whether a file of this name may replace one already in the folder.
bool OverwriteAllowed(const QString& fileName, const AttachmentSettings& settings);

// Writes the data under a free name inside the folder (or over a regular file of the same
// name where overwriting is allowed) and returns the full path. Files are created
// exclusively, never through a symbolic link. Raises MimeError when writing fails.
QString SaveAttachmentFile(const QString& fileName, const QByteArray& data, const AttachmentSettings& settings);

}  // namespace kiv
