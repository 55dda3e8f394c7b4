/*
 * Turns path strings from settings into "/"-separated paths anchored at a data root, and finds
 * files by name without regard to case. ExpandPath and ExpandDir place relative paths under the
 * root. ResolveNoCase walks a relative path one component at a time, taking the spelling found on
 * disk at each level.
 */
#include "common/paths.h"

#include <QDir>
#include <QFileInfo>

namespace kiv {
namespace {

bool IsRelative(const QString& path)
{
    // A colon anywhere counts as absolute, e.g. "C:/mail"; ExpandPath has already turned
    // backslashes into "/" before calling this.
    return !path.contains(u':') && !path.startsWith(u'/');
}

// The entry of `dir` named `name` without regard to case; exact matches win.
QString MatchEntry(const QString& dir, const QString& name)
{
    // The exact name is tried first, so the common case needs no directory listing; when nothing
    // matches, the name is returned as given.
    if (QFileInfo::exists(dir + name))
        return name;
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

}  // namespace

QString WithTrailingSlash(QString dir)
{
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString ExpandPath(const QString& path, const QString& dataRoot)
{
    QString p = path.trimmed();
    p.replace(u'\\', u'/');
    // An empty setting means the data root itself.
    if (p.isEmpty())
        return WithTrailingSlash(QDir::fromNativeSeparators(dataRoot));
    if (IsRelative(p))
        return WithTrailingSlash(QDir::fromNativeSeparators(dataRoot)) + p;
    return p;
}

QString ExpandDir(const QString& path, const QString& dataRoot)
{
    QString dir = ExpandPath(path, dataRoot);
    // Only the trailing run is collapsed, e.g. "mail///" becomes "mail/"; doubled slashes inside
    // the path stay.
    while (dir.endsWith(QLatin1String("//")))
        dir.chop(1);
    return WithTrailingSlash(dir);
}

QString ResolveNoCase(const QString& dir, const QString& relative)
{
    QString current = WithTrailingSlash(dir);
    const QStringList parts = QString(relative).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        current += MatchEntry(current, parts[i]);
        // No slash follows the last part, so a file path stays a file path; once one level fails
        // to match, deeper levels are looked up in a folder that does not exist and keep their
        // spelling.
        if (i + 1 < parts.size())
            current += u'/';
    }
    return current;
}

}  // namespace kiv
