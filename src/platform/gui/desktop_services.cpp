/*
 * Wraps the clipboard as a text sink and reports whether the desktop has a system tray.
 */
#include "platform/gui/desktop_services.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace kiv {

std::function<void(const QString&)> ClipboardOutput()
{
    return [](const QString& text) {
        // The clipboard is looked up on each call, and there may be none.
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
}

bool SystemTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace kiv
