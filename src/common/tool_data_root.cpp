/*
 * Takes an optional --home argument off the front of a tool command's arguments and turns it, or
 * the platform's app data folder, into an absolute data root.
 */
#include "common/tool_data_root.h"

#include "common/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace kiv {

std::optional<QString> TakeDataRoot(QStringList& args)
{
    QString home;
    if (args.value(0) == u"--home") {
        if (args.size() < 2 || args[1].isEmpty())
            return std::nullopt;
        home = args[1];
        // Both words are removed so the remaining arguments start with the sub-command.
        args.remove(0, 2);
    } else if (args.value(0).startsWith(QLatin1String("--home="))) {
        home = args.takeFirst().mid(7);
        if (home.isEmpty())
            return std::nullopt;
    } else {
        home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    // A relative folder resolves against the current directory, and cleanPath drops "." and ".."
    // parts, e.g. "../x" from "/a/b" gives "/a/x/".
    return WithTrailingSlash(QDir::cleanPath(QDir::current().absoluteFilePath(home)));
}

}  // namespace kiv
