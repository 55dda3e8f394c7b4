/*
 * Finds the signature file that an account's "Sig" entry names and fills in its placeholders. The
 * accounts, the application folder, the date order from the settings file and the caller's random
 * generator are used for the expansion.
 */
#include "automation/signature_text.h"

#include "automation/script_run.h"
#include "common/ini_file.h"
#include "compose/signatures.h"

namespace kiv {

std::optional<QString> SignatureText(const ScriptEnvironment& environment, const QString& account,
                                     QRandomGenerator& random)
{
    const QString name = IniFile::Load(environment.accountsFile).ReadString(account, QStringLiteral("Sig"), QString());
    const std::optional<QString> stored = SignatureFolder(environment.sigFolder).Read(name);
    if (!stored)
        return std::nullopt;
    // Without a "DateFormat" key, format 1 is used.
    const int dateFormat = IniFile::Load(environment.settingsFile).ReadInteger(QStringLiteral("Program"),
                                                                               QStringLiteral("DateFormat"), 1);
    PlaceholderContext placeholders;
    placeholders.accounts = AccountsFromFile(environment.accountsFile);
    placeholders.fileFolder = environment.appFolder;
    placeholders.dates = DateTimeText(DateTimeText::OrderFromSetting(dateFormat));
    // The generator is only pointed to, so it must outlive the expansion call.
    placeholders.random = &random;
    return ExpandPlaceholders(placeholders, account, *stored);
}

}  // namespace kiv
