/*
 * Provides the MailStore that script commands file messages through. The constructor borrows the
 * environment's store when one is given; otherwise it builds a store from the environment's
 * folders and settings file, and own_ keeps it alive for as long as the ScriptStore lives.
 */
#include "automation/script_store.h"

#include "automation/script_run.h"
#include "common/ini_file.h"

namespace kiv {
namespace {

StoreSettings SettingsOf(const ScriptEnvironment& environment)
{
    const IniFile ini = IniFile::Load(environment.settingsFile);
    const QString program = QStringLiteral("Program");
    StoreSettings settings;
    settings.mailFolder = environment.mailFolder;
    settings.attachmentFolder = environment.attachFolder;
    // A key missing from the "Program" section keeps the StoreSettings default.
    settings.dateFormat = ini.ReadInteger(program, QStringLiteral("DateFormat"), settings.dateFormat);
    settings.addToTop = ini.ReadBool(program, QStringLiteral("AddToTop"), settings.addToTop);
    // Keys are numbered from 1: index 0 reads "UserCol1".
    for (int i = 0; i < int(settings.userColumns.size()); ++i)
        settings.userColumns[i] = ini.ReadString(program, QStringLiteral("UserCol%1").arg(i + 1), QString());
    return settings;
}

}  // namespace

ScriptStore::ScriptStore(const ScriptEnvironment& environment) : store_(environment.store)
{
    // A borrowed store is not owned, and own_ stays empty.
    if (store_)
        return;
    own_ = std::make_unique<MailStore>(SettingsOf(environment));
    store_ = own_.get();
}

ScriptStore::~ScriptStore() = default;

}  // namespace kiv
