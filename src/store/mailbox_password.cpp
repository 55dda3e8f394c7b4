/*
 * Keeps a mailbox's password state in [State] of its ".dat" through IniFile. Each call loads the
 * file afresh, and every write saves it owner-only.
 */
#include "store/mailbox_password.h"

#include "common/ini_file.h"
#include "common/text_file.h"
#include "crypt/password_verifier.h"

namespace kiv {
namespace {

const QString kState = QStringLiteral("State");
const QString kProtected = QStringLiteral("Protected");
const QString kPass = QStringLiteral("Pass");

}  // namespace

bool IsMailboxProtected(const QString& datPath)
{
    return IniFile::Load(datPath).ReadBool(kState, kProtected, false);
}

bool CheckMailboxPassword(const QString& datPath, const QString& typed)
{
    IniFile ini = IniFile::Load(datPath);
    const PasswordCheck check = CheckPassword(ini.ReadString(kState, kPass, QString()), typed, PasswordKind::Mailbox);
    // The stored value is replaced only after a right answer that the check marks for migration;
    // if that save fails, the answer still stands.
    if (check.matches && check.needsMigration) {
        ini.WriteString(kState, kPass, MakePasswordVerifier(typed));
        ini.Save(datPath, nullptr, kOwnerOnly);
    }
    return check.matches;
}

bool SetMailboxPassword(const QString& datPath, const QString& password)
{
    IniFile ini = IniFile::Load(datPath);
    ini.WriteBool(kState, kProtected, !password.isEmpty());
    // An empty password turns Protected off and clears Pass.
    ini.WriteString(kState, kPass, password.isEmpty() ? QString() : MakePasswordVerifier(password));
    return ini.Save(datPath, nullptr, kOwnerOnly);
}

}  // namespace kiv
