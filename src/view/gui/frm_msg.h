#pragma once

#include "view/message_page.h"
#include "view/remote_images.h"

#include <QWidget>

#include <functional>

class QAction;
class QListWidget;
class QMenu;
class QSplitter;
class QNetworkAccessManager;
class QToolBar;

namespace kiv {

class MessageBrowser;

enum class AttachAnswer { Yes, No, AlwaysYes };

// What the message view asks of the desktop and of the user; tests put fakes here.
struct MessageViewSeams {
    std::function<bool(const QString& path)> openFile;      // opens a file with its program
    std::function<bool(const QUrl& url)> openLink;          // opens a web link in the browser
    std::function<bool(const QUrl& url)> confirmLink;       // may a link of another scheme open?
    std::function<AttachAnswer(const QString& path)> confirmAttachment;  // the virus warning

    // The desktop and message boxes.
    static MessageViewSeams Desktop(QWidget* parent);
};

struct ViewSettings {
    PageOptions page;
    bool queryAttach = true;  // "QueryAttach": warn before opening an attachment
    QString iconFolder;       // images of the program's own pages
    QString programFolder;    // where "file:///icons/..." of those pages starts
    ProxySetting proxy;       // for remote images
};

// The message view: shows one stored message, or a page the program wrote, and dispatches
// clicks on its links. Action links run only when they carry the shown page's token, so
// a message cannot run commands; remote images load only after "Download Message Images".
class TFrmMsg : public QWidget {
    Q_OBJECT

public:
    // `network` serves this view alone (the proxy of the settings is set on it).
    TFrmMsg(QNetworkAccessManager* network, const ViewSettings& settings, MessageViewSeams seams,
            QWidget* parent = nullptr);
    ~TFrmMsg() override;

    // Shows a stored message (its bytes as the mailbox holds them).
    void WriteMessage(const QByteArray& stored);
    // Shows a page the program wrote (the guide): its "kivmcommand:" links are live.
    void ShowGuide(const QString& html);
    void Clear();

    void SetSettings(const ViewSettings& settings);
    void SetShowHeaders(bool on);
    void SetFullHeaders(bool on);
    void SetRawView(bool on);
    // Remote images are fetched only while the program is online.
    void SetOnline(bool online);

    // What a click on a link does.
    void ActivateLink(const QUrl& url);
    // Opens the attachment of that number, after the warning when it is on.
    void OpenAttachment(int index);
    // A right click over a link (`href` empty: over no link): nothing over the program's own
    // links, the owner's address menu over mail addresses, the owner's message menu off any
    // link, and the web menu over any other link.
    void ContextMenuFor(const QString& href, const QPoint& globalPos);

    const MessagePage& page() const { return page_; }
    MessageBrowser* browser() const { return browser_; }
    QAction* remoteImagesAction() const { return remoteImages_; }
    QMenu* webMenu() const { return webMenu_; }

Q_SIGNALS:
    void commandLink(const QString& command);
    void mailtoRequested(const QString& url);
    void decryptRequested();
    void queryAttachChanged(bool on);
    void statusText(const QString& text);
    // "Download External Images" was switched; the main menu's item follows it, and the
    // program goes online when it was switched on.
    void remoteImagesToggled(bool on);
    void messageMenuRequested(const QPoint& globalPos);
    void addressMenuRequested(const QString& mailto, const QPoint& globalPos);

private:
    void Render();
    void ShowPage(MessagePage page);
    void Refresh();
    void FillAttachmentPane();
    void OnRemoteImageWanted(const QUrl& url);
    void OnRemoteImagesToggled(bool on);
    void OnImageReady(const QUrl& url, const QByteArray& bytes);
    void OnHovered(const QUrl& url);

    ViewSettings settings_;
    MessageViewSeams seams_;
    RemoteImageFetcher fetcher_;
    QByteArray stored_;  // the message shown; empty on a program page
    MessagePage page_;
    MessageBrowser* browser_ = nullptr;
    QListWidget* attachmentPane_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QAction* remoteImages_ = nullptr;
    QMenu* webMenu_ = nullptr;
    QString menuLink_;  // the link the web menu was opened over
    bool refreshPending_ = false;
    bool online_ = true;
};

}  // namespace kiv
