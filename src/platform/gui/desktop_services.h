#pragma once

#include <QString>
#include <functional>

namespace kiv {

// Puts the start-up trace on the clipboard; does nothing where there is no clipboard.
std::function<void(const QString&)> ClipboardOutput();

// Whether the desktop shows tray icons (not the case offscreen, for one).
bool SystemTrayAvailable();

}  // namespace kiv
