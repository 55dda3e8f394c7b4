#include "platform/gui/desktop_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace kiv {

std::function<void(const QString&)> ClipboardOutput()
{
    return [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
}

bool OpenWithDesktop(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool OpenLink(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool SystemTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace kiv
