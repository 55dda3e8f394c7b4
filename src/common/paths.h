#pragma once

#include <QString>

namespace kiv {

// The folder path with exactly one "/" added when it has none at the end.
QString WithTrailingSlash(QString dir);

// Paths in settings may use "\" or "/" and may be relative to the data root. A path with no
// drive colon that does not start with a separator is relative to the data root.
QString ExpandPath(const QString& path, const QString& dataRoot);

// As ExpandPath, with exactly one trailing "/".
QString ExpandDir(const QString& path, const QString& dataRoot);

// Finds `relative` ("/"-separated) below `dir` without regard to case, one level at a
// time. Gives the existing path when one matches, else dir + relative as written.
QString ResolveNoCase(const QString& dir, const QString& relative);

}  // namespace kiv
