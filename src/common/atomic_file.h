#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace kiv {

// Replaces a file atomically: the bytes go to a temporary file in the same folder (named
// after the file, with ".kivtmp-" and six random small letters and digits), every write, the
// sync to disk and the close are checked, and only then is it renamed over the target and
// the folder synced. On any failure the old file stays as it was, the temporary file is
// removed and the reason, naming the file, is returned in *error. `permissions` of 0 keeps
// the mode of an existing file, or the default mode for a new one. A file that already
// holds exactly these bytes (and the mode asked for) is left alone. A symbolic link is
// followed: the file it points to is replaced.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         QFileDevice::Permissions permissions = {});

// Removes what atomic writes of the files named `fileNames` in `folder` left behind when
// their process died before the rename: only files named exactly as those writes name
// their temporary files, and only when no living writer still holds them.
void RemoveAtomicWriteLeftovers(const QString& folder, const QStringList& fileNames);

// Read and write permission for the owner only: for files that hold secrets.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace kiv
