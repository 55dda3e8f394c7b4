#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kiv {

// Takes "--home DIR" or "--home=DIR" from the front of a tool command's arguments and gives
// the data root as an absolute folder ending with "/"; without it the program's own data
// folder. Nothing when the folder is missing after "--home".
std::optional<QString> TakeDataRoot(QStringList& args);

}  // namespace kiv
