#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace kiv {

// Puts the start-up trace on the clipboard; does nothing where there is no clipboard.
std::function<void(const QString&)> ClipboardOutput();

// Opens a file or folder with the program the desktop associates with it. False when the
// path does not exist or the desktop could not open it.
bool OpenWithDesktop(const QString& path);

// Opens a web or mail link in the desktop's browser or mail program.
bool OpenLink(const QUrl& url);

// Whether the desktop shows tray icons (not the case offscreen, for one).
bool SystemTrayAvailable();

}  // namespace kiv
