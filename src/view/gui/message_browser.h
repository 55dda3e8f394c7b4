#pragma once

#include "view/local_files.h"

#include <QHash>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace kiv {

// The viewer of the message view: a QTextBrowser that opens no link by itself and answers
// only image requests: local images from the allowed folders, remote images from what was
// fetched (after the user asked). It never reaches the network; a remote image it has not
// got is reported through `remoteImageWanted` and shown empty.
class MessageBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit MessageBrowser(QWidget* parent = nullptr);

    void SetImageFiles(const ImageFiles& files) { files_ = files; }
    void AddRemoteImage(const QUrl& url, const QByteArray& bytes) { remote_.insert(url, bytes); }
    void ForgetRemoteImages() { remote_.clear(); }

    QVariant loadResource(int type, const QUrl& name) override;

    // Searches from the cursor on, then once more from the top; false when the text is not
    // in the page.
    bool FindText(const QString& text);

protected:
    // The space bar pages down by the viewer's height less 24 pixels, with Shift up.
    void keyPressEvent(QKeyEvent* event) override;

Q_SIGNALS:
    void remoteImageWanted(const QUrl& url);

private:
    ImageFiles files_;
    QHash<QUrl, QByteArray> remote_;
};

}  // namespace kiv
