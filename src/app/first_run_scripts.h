#pragma once

#include <QString>

namespace kiv {

// What a first run brings along when the script folder is not there yet: the folder, the
// built-in scripts in it, and the twenty user button keys written empty into the settings
// file, whose other lines stay. An existing script folder is left as it is.
void InstallBuiltInScripts(const QString& scriptFolder, const QString& settingsFile);

}  // namespace kiv
