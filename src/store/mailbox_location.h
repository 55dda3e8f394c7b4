#pragma once

#include <QString>
#include <optional>

namespace kiv {

// The files of one mailbox. A mailbox name is its path below the mail folder without
// extension, folder levels joined by a backslash, compared without regard to case. Names
// are checked here and only here: every level must be non-empty, must not be "." or "..",
// and must hold no separator and no control character, so every file lies under the mail
// folder.
class MailboxLocation {
public:
    static std::optional<MailboxLocation> Resolve(const QString& mailFolder, const QString& name,
                                                  QString* error = nullptr);

    const QString& name() const { return name_; }
    QString mbx() const { return base_ + QStringLiteral(".mbx"); }
    QString idx() const { return base_ + QStringLiteral(".idx"); }
    QString dat() const { return base_ + QStringLiteral(".dat"); }
    QString deletions() const { return base_ + QStringLiteral(".d"); }
    QString tmp() const { return base_ + QStringLiteral(".tmp"); }
    QString lock() const { return base_ + QStringLiteral(".lock"); }  // see MailboxLock
    QString folder() const;

    bool IsSystem() const;  // In, Out, Sent, Trash or Draft at the top level
    bool Is(const QString& otherName) const { return name_.compare(otherName, Qt::CaseInsensitive) == 0; }

private:
    MailboxLocation(QString name, QString base) : name_(std::move(name)), base_(std::move(base)) {}

    QString name_;  // as given, with backslashes
    QString base_;  // absolute path without extension
};

// Gives the error text for a name that is not a valid mailbox name, or an empty string.
QString CheckMailboxName(const QString& name);

// The mailbox name of a file path under the mail folder; nothing when the path lies outside.
std::optional<QString> MailboxNameFromPath(const QString& mailFolder, const QString& path);

inline const QString kInName = QStringLiteral("In");
inline const QString kTrashName = QStringLiteral("Trash");

}  // namespace kiv
