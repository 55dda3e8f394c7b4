/*
 * Loads and saves accounts.ini through IniFile. Every operation loads the whole file, changes
 * sections and saves it again with owner-only permissions. Reads map each section to an Account
 * through ReadAccountSection. The two write methods check names first, write sections with
 * WriteAccountSection, and then call KeepSections to set which sections stay and in what order.
 */
#include "transfer/account.h"

#include "common/atomic_file.h"
#include "common/ini_file.h"
#include "transfer/account_keys.h"

#include <QFileInfo>
#include <QSet>

namespace kiv {
namespace {

// Stores the reason only when the caller passed somewhere to put it; always returns false.
bool Refuse(const QString& why, QString* error)
{
    if (error)
        *error = why;
    return false;
}

// Checks every name before anything is written: a bad name would break the file's layout.
bool NamesUsable(const QList<Account>& accounts, QString* error)
{
    QSet<QString> seen;
    for (const Account& account : accounts) {
        if (const QString problem = AccountNameProblem(account.name); !problem.isEmpty())
            return Refuse(problem, error);
        // Duplicates are found after trimming and case folding, so "Work" and " work" collide.
        const QString folded = account.name.trimmed().toCaseFolded();
        if (seen.contains(folded))
            return Refuse(QStringLiteral("two accounts are named \"%1\"").arg(account.name.trimmed()), error);
        seen.insert(folded);
    }
    return true;
}

}  // namespace

QString Account::TargetMailbox() const
{
    const QString trimmed = mailbox.trimmed();
    // A blank mailbox, such as "  ", also gives "In".
    return trimmed.isEmpty() ? QStringLiteral("In") : trimmed;
}

bool AccountsFile::Exists() const
{
    return QFileInfo::exists(path_);
}

QStringList AccountsFile::Names() const
{
    return IniFile::Load(path_).Sections();
}

std::optional<Account> AccountsFile::Read(const QString& name) const
{
    const IniFile ini = IniFile::Load(path_);
    // The section's own spelling is the account's name.
    for (const QString& section : ini.Sections()) {
        // The requested name is trimmed and compared without case; the first matching section in
        // file order wins.
        if (section.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return ReadAccountSection(ini, section);
    }
    return std::nullopt;
}

QList<Account> AccountsFile::ReadAll() const
{
    const IniFile ini = IniFile::Load(path_);
    QList<Account> accounts;
    for (const QString& section : ini.Sections())
        accounts.append(ReadAccountSection(ini, section));
    return accounts;
}

bool AccountsFile::WriteAll(const QList<Account>& accounts, QString* error) const
{
    if (!NamesUsable(accounts, error))
        return false;
    IniFile ini = IniFile::Load(path_);
    QStringList names;
    for (const Account& account : accounts) {
        WriteAccountSection(ini, account);
        names.append(account.name);
    }
    // The list order becomes the section order, and sections of accounts not in the list are
    // dropped.
    ini.KeepSections(names);
    return ini.Save(path_, error, kOwnerOnly);
}

bool AccountsFile::Write(const Account& account, QString* error) const
{
    if (!NamesUsable({account}, error))
        return false;
    IniFile ini = IniFile::Load(path_);
    WriteAccountSection(ini, account);
    // The section takes the account's spelling of the name, in its place.
    QStringList names = ini.Sections();
    // The existing section whose name matches the trimmed account name, case ignored, is replaced
    // in place by the account's own spelling, so "work" becomes "Work" without moving.
    for (QString& name : names) {
        if (name.compare(account.name.trimmed(), Qt::CaseInsensitive) == 0)
            name = account.name;
    }
    ini.KeepSections(names);
    return ini.Save(path_, error, kOwnerOnly);
}

bool AccountsFile::Remove(const QString& name, QString* error) const
{
    IniFile ini = IniFile::Load(path_);
    // Unlike the writes, the name is not checked first.
    ini.EraseSection(name);
    return ini.Save(path_, error, kOwnerOnly);
}

}  // namespace kiv
