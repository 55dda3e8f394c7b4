/*
 * Turns a mailbox name into the absolute base path of its files, and a file path back into a
 * mailbox name. Resolve checks the name with CheckMailboxName, turns backslash levels into
 * slashes, lower-cases a top-level system name, lets ResolveNoCase pick the ".mbx" path under the
 * cleaned mail folder, and refuses a base that does not start with that folder.
 * MailboxNameFromPath strips the folder prefix and the extension and checks the result with the
 * same rules.
 */
#include "store/mailbox_location.h"

#include "common/paths.h"

#include <QDir>
#include <QFileInfo>

namespace kiv {
namespace {

QString CleanFolder(const QString& folder)
{
    // The trailing slash makes the prefix tests match whole folder levels only: with a mail folder
    // "/m/mail", the path "/m/mailx/a" would otherwise pass as lying inside it.
    return QDir::cleanPath(QDir::fromNativeSeparators(folder)) + u'/';
}

bool IsSystemName(const QString& name)
{
    static const QStringList names{QStringLiteral("in"), QStringLiteral("out"), QStringLiteral("sent"),
                                   QStringLiteral("trash"), QStringLiteral("draft")};
    return names.contains(name.toLower());
}

}  // namespace

QString CheckMailboxName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("A mailbox name may not be empty.");
    // Levels are split at backslashes, so "a\b" has two levels, while "a\\b" or a trailing
    // backslash gives an empty level and is refused.
    for (const QString& level : name.split(u'\\')) {
        if (level.isEmpty() || level == QLatin1String(".") || level == QLatin1String(".."))
            return QStringLiteral("Invalid mailbox name \"%1\".").arg(name);
        for (QChar c : level) {
            if (c == u'/' || c == u':' || c.category() == QChar::Other_Control)
                return QStringLiteral("Invalid mailbox name \"%1\".").arg(name);
        }
    }
    return QString();
}

std::optional<MailboxLocation> MailboxLocation::Resolve(const QString& mailFolder, const QString& name,
                                                        QString* error)
{
    const QString problem = CheckMailboxName(name);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    const QString folder = CleanFolder(mailFolder);
    QString relative = name;
    relative.replace(u'\\', u'/');
    // Only a one-level name can match the list, since a name with a level separator is never in
    // it: "Trash" is looked up as "trash", while "Old\Trash" keeps its case.
    if (IsSystemName(relative))
        relative = relative.toLower();
    QString mbx = ResolveNoCase(folder, relative + QStringLiteral(".mbx"));
    const QString base = QDir::cleanPath(mbx.chopped(4));
    // This checks the path that ResolveNoCase gave, not the name, so it holds whatever that lookup
    // returns.
    if (!base.startsWith(folder)) {
        if (error)
            *error = QStringLiteral("The mailbox \"%1\" lies outside the mail folder.").arg(name);
        return std::nullopt;
    }
    return MailboxLocation(name, base);
}

QString MailboxLocation::folder() const
{
    return QFileInfo(base_).path();
}

bool MailboxLocation::IsSystem() const
{
    return IsSystemName(name_);
}

std::optional<QString> MailboxNameFromPath(const QString& mailFolder, const QString& path)
{
    const QString folder = CleanFolder(mailFolder);
    QString full = QDir::cleanPath(QDir::fromNativeSeparators(path.trimmed()));
    // Unlike Resolve, the folder prefix is compared here without regard to case.
    if (!full.startsWith(folder, Qt::CaseInsensitive))
        return std::nullopt;
    full = full.mid(folder.size());
    const QFileInfo info(full);
    // Only the last extension goes: "a/b.mbx" gives "a\b", and "x.tar.mbx" gives "x.tar".
    if (!info.suffix().isEmpty())
        full.chop(info.suffix().size() + 1);
    full.replace(u'/', u'\\');
    if (!CheckMailboxName(full).isEmpty())
        return std::nullopt;
    return full;
}

}  // namespace kiv
