/*
 * Sets up the script folder on a first run and blanks the user button fields in the settings file.
 */
#include "app/first_run_scripts.h"

#include "automation/builtin_scripts.h"
#include "automation/script_buttons.h"
#include "common/ini_file.h"
#include "common/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

namespace kiv {

void InstallBuiltInScripts(const QString& scriptFolder, const QString& settingsFile)
{
    // Any existing path at that name, file or folder, ends the call here, so the install happens
    // only once.
    if (QFileInfo::exists(scriptFolder))
        return;
    if (!QDir().mkpath(scriptFolder) || !SaveBuiltIn(scriptFolder))
        qWarning("The built-in scripts could not be written to %s", qPrintable(scriptFolder));
    // The buttons are cleared even when writing the scripts failed. Both failures only warn, and
    // the settings file is saved with owner-only permissions.
    IniFile settings = IniFile::Load(settingsFile);
    ClearButtonFields(settings);
    QString error;
    if (!settings.Save(settingsFile, &error, kOwnerOnly))
        qWarning("The user buttons could not be cleared: %s", qPrintable(error));
}

}  // namespace kiv
