#pragma once

#include <QString>

namespace kiv {

struct Settings;

// The folders and fixed files of the program, all below the data root unless the settings
// name other folders. Every folder ends with "/".
struct AppPaths {
    QString root;
    QString mail;
    QString signatures;
    QString help;
    QString scripts;
    QString attach;
    QString address;
    QString templates;
    QString icons;
    QString skins;
    QString temp;

    static AppPaths Defaults(const QString& dataRoot);
    void ApplySettings(const Settings& settings);

    QString settingsFile() const { return root + QStringLiteral("kivmail.ini"); }
    QString accountsFile() const { return root + QStringLiteral("accounts.ini"); }
    QString encryptedAccountsFile() const { return root + QStringLiteral("accounts.enc"); }
    QString leaveOnServerFile() const { return root + QStringLiteral("lmos.dat"); }

    // The current address book (`CurrentAddress`): a bare file name lies in the address
    // folder; a name with a folder part is used as written (relative to the data root).
    QString AddressBookFile(const QString& currentAddress) const;
};

// Creates each missing folder (all but help), one level at a time: a folder whose parent is
// missing is not created. When the address folder is created now, an "address.ini" lying in
// the data root is moved into it.
void CreateProgramFolders(const AppPaths& paths);

}  // namespace kiv
