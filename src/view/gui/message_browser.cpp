/*
 * Shows message pages with link following turned off and serves only images: local files through
 * ReadLocalImage within files_, and web images from the remote_ cache that the owner fills with
 * AddRemoteImage.
 */
#include "view/gui/message_browser.h"

#include "view/remote_images.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>

namespace kiv {

MessageBrowser::MessageBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // The owner gets anchorClicked and decides what a link does.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
}

QVariant MessageBrowser::loadResource(int type, const QUrl& name)
{
    // Style sheets and every other kind of resource load nothing.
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
    // An uncached web image is reported and shown empty; a later layout finds it once
    // AddRemoteImage has stored it.
    Q_EMIT remoteImageWanted(name);
    return {};
}

bool MessageBrowser::FindText(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (find(text))
        return true;
    // The second search wraps round to the top.
    moveCursor(QTextCursor::Start);
    return find(text);
}

void MessageBrowser::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        QTextBrowser::keyPressEvent(event);
        return;
    }
    constexpr int kOverlap = 24;
    // The step never drops below 1 pixel, even in a viewer shorter than 24 pixels.
    const int step = std::max(viewport()->height() - kOverlap, 1);
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + (event->modifiers() & Qt::ShiftModifier ? -step : step));
}

}  // namespace kiv
