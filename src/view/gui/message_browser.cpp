#include "view/gui/message_browser.h"

#include "view/remote_images.h"

#include <QTextDocument>

namespace kiv {

MessageBrowser::MessageBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
}

QVariant MessageBrowser::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return {};
    if (name.isLocalFile()) {
        const auto bytes = ReadLocalImage(name, files_);
        return bytes ? QVariant(*bytes) : QVariant();
    }
    if (!IsWebImageUrl(name))
        return {};
    const auto fetched = remote_.constFind(name);
    if (fetched != remote_.constEnd())
        return *fetched;
    Q_EMIT remoteImageWanted(name);
    return {};
}

}  // namespace kiv
