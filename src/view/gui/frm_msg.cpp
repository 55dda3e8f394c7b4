/*
 * Builds the message view and routes everything a shown page does: it renders a stored message or
 * a program page into a MessageBrowser, fills the attachment list beside it, and turns link
 * clicks, right clicks and hovers into signals or calls on the seams. Render and the header
 * toggles write the page again from stored_ and settings_. page_ holds the last page, and its
 * token goes to ClassifyLink on every link. Remote images flow in a loop: the browser reports a
 * missing image, the fetcher downloads it while the toggle is on and the view is online, and
 * OnImageReady hands the bytes back and schedules one Refresh.
 */
#include "view/gui/frm_msg.h"

#include "platform/gui/desktop_services.h"
#include "view/gui/message_browser.h"
#include "view/local_files.h"
#include "view/page_links.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace kiv {

namespace {

// Width in pixels given to the attachment list when it first appears, and also the least width the
// browser side gets then.
constexpr int kAttachmentPaneWidth = 124;

// Three-way virus warning with No as the default button; any outcome other than Yes or Always Yes,
// closing the box included, returns No.
AttachAnswer AskAttachment(QWidget* parent)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("KivMail"),
                    QStringLiteral("Opening infected files can\nintroduce a virus to your system!\n"
                                   "Are you sure you want to open this file?"),
                    QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    QPushButton* always = box.addButton(QStringLiteral("&Always Yes"), QMessageBox::AcceptRole);
    box.setDefaultButton(no);
    box.exec();
    if (box.clickedButton() == yes)
        return AttachAnswer::Yes;
    return box.clickedButton() == always ? AttachAnswer::AlwaysYes : AttachAnswer::No;
}

// No is the default button, so only an explicit Yes returns true.
bool AskLink(QWidget* parent, const QUrl& url)
{
    return QMessageBox::question(parent, QStringLiteral("KivMail"),
                                 QStringLiteral("This link is not a web or mail address:\n%1\n\n"
                                                "Open it with the program the desktop has for it?")
                                     .arg(url.toString()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

}  // namespace

// Wires the seams to the real desktop: files and web links go to OpenWithDesktop and OpenLink, and
// both questions show message boxes over `parent`, which the lambdas capture as a pointer.
MessageViewSeams MessageViewSeams::Desktop(QWidget* parent)
{
    return {OpenWithDesktop, OpenLink, [parent](const QUrl& url) { return AskLink(parent, url); },
            [parent](const QString&) { return AskAttachment(parent); }};
}

// The fetcher starts on the proxy given here; SetSettings at the end sets it again, together with
// the browser's image folders.
TFrmMsg::TFrmMsg(QNetworkAccessManager* network, const ViewSettings& settings, MessageViewSeams seams,
                 QWidget* parent)
    : QWidget(parent), settings_(settings), seams_(std::move(seams)), fetcher_(network, settings.proxy)
{
    browser_ = new MessageBrowser(this);
    attachmentPane_ = new QListWidget(this);
    attachmentPane_->setToolTip(QStringLiteral("Double-click to open an attached file"));
    toolBar_ = new QToolBar(this);
    // The image toggle and its toolbar stay hidden until a page asks for a remote image or the
    // toggle is already on.
    remoteImages_ = toolBar_->addAction(QStringLiteral("Download External Images"));
    remoteImages_->setCheckable(true);
    remoteImages_->setVisible(false);
    toolBar_->setVisible(false);

    webMenu_ = new QMenu(this);
    // Both web-menu actions act on menuLink_, which ContextMenuFor sets just before it pops the
    // menu up.
    connect(webMenu_->addAction(QStringLiteral("&Open Link in Web Browser")), &QAction::triggered, this,
            [this] { ActivateLink(QUrl(menuLink_)); });
    connect(webMenu_->addAction(QStringLiteral("&Copy URL to Clipboard")), &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(menuLink_); });
    browser_->setContextMenuPolicy(Qt::CustomContextMenu);
    // anchorAt gives an empty href off any link, which ContextMenuFor takes as a right click on
    // the message itself.
    connect(browser_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ContextMenuFor(browser_->anchorAt(pos), browser_->viewport()->mapToGlobal(pos));
    });

    splitter_ = new QSplitter(this);
    splitter_->addWidget(browser_);
    splitter_->addWidget(attachmentPane_);
    // Only the browser grows with the window; the attachment list keeps its width.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(splitter_);
    attachmentPane_->hide();

    // Every click goes through ActivateLink, because the browser follows no links itself.
    connect(browser_, &QTextBrowser::anchorClicked, this, &TFrmMsg::ActivateLink);
    connect(browser_, qOverload<const QUrl&>(&QTextBrowser::highlighted), this, &TFrmMsg::OnHovered);
    connect(browser_, &MessageBrowser::remoteImageWanted, this, &TFrmMsg::OnRemoteImageWanted);
    connect(remoteImages_, &QAction::toggled, this, &TFrmMsg::OnRemoteImagesToggled);
    connect(&fetcher_, &RemoteImageFetcher::imageReady, this, &TFrmMsg::OnImageReady);
    // Progress shows the received size in whole kilobytes, e.g. 5000 bytes shows as "4 kb"; the
    // total is ignored.
    connect(&fetcher_, &RemoteImageFetcher::progress, this, [this](qint64 received, int) {
        Q_EMIT statusText(QStringLiteral("Downloading image... (%1 kb)").arg(received / 1024));
    });
    // A failed image only clears the status text, and the image stays empty.
    connect(&fetcher_, &RemoteImageFetcher::imageFailed, this, [this] { Q_EMIT statusText(QString()); });
    // The row number is used as the index into page_.attachments, which FillAttachmentPane adds in
    // the same order.
    connect(attachmentPane_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { OpenAttachment(attachmentPane_->row(item)); });
    SetSettings(settings);
}

TFrmMsg::~TFrmMsg() = default;

void TFrmMsg::SetSettings(const ViewSettings& settings)
{
    settings_ = settings;
    fetcher_.SetProxy(settings.proxy);
    // Local images may come from the attachment folder and the icon folder; the byte limit is
    // whatever a default ImageFiles holds.
    browser_->SetImageFiles({{settings.page.attachFolder, settings.iconFolder}, settings.programFolder,
                             ImageFiles().maxBytes, settings.iconFolder});
}

void TFrmMsg::WriteMessage(const QByteArray& stored)
{
    stored_ = stored;
    // The fetcher is reset and the browser's fetched images are cleared before the new page is
    // laid out, so images fetched for the previous message are not reused.
    fetcher_.Reset();
    browser_->ForgetRemoteImages();
    ShowPage(kiv::WriteMessage(stored_, settings_.page));
}

void TFrmMsg::ShowGuide(const QString& html)
{
    // An empty stored_ keeps Render from replacing the guide with a stored message.
    stored_.clear();
    fetcher_.Reset();
    ShowPage(GeneratedPage(html));
}

void TFrmMsg::Clear()
{
    stored_.clear();
    fetcher_.Reset();
    ShowPage({});
}

void TFrmMsg::SetShowHeaders(bool on)
{
    // Each toggle changes only the page options kept here and writes the page again; a later
    // SetSettings replaces them.
    settings_.page.showHeaders = on;
    Render();
}

void TFrmMsg::SetFullHeaders(bool on)
{
    settings_.page.fullHeaders = on;
    Render();
}

void TFrmMsg::SetRawView(bool on)
{
    settings_.page.raw = on;
    Render();
}

void TFrmMsg::SetOnline(bool online)
{
    online_ = online;
    // Going online with the toggle on lays the page out again, so images asked for while offline
    // are asked for again and now fetched.
    if (online_ && remoteImages_->isChecked())
        Refresh();
}

// Shows the stored message again, as the toggles now say.
void TFrmMsg::Render()
{
    // Program pages and an empty view are left alone, since there are no stored bytes to write
    // them from.
    if (!page_.special && !stored_.isEmpty())
        ShowPage(kiv::WriteMessage(stored_, settings_.page));
}

void TFrmMsg::ShowPage(MessagePage page)
{
    page_ = std::move(page);
    // On a new page the toggle and toolbar show only when the toggle is on; otherwise they come
    // back once the page asks for a remote image.
    remoteImages_->setVisible(remoteImages_->isChecked());
    toolBar_->setVisible(remoteImages_->isChecked());
    browser_->setHtml(page_.html);
    FillAttachmentPane();
}

// Lays the page out again where it stands, with the images fetched since.
void TFrmMsg::Refresh()
{
    // The flag is cleared first, so an image that arrives after this layout can schedule another
    // refresh.
    refreshPending_ = false;
    // setHtml resets the scroll position, so the position is saved and put back.
    const int scroll = browser_->verticalScrollBar()->value();
    browser_->setHtml(page_.html);
    browser_->verticalScrollBar()->setValue(scroll);
}

void TFrmMsg::FillAttachmentPane()
{
    attachmentPane_->clear();
    for (const QString& path : page_.attachments) {
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), attachmentPane_);
        // An empty path from AttachmentFile means the file is no longer there; such items get a
        // warning icon.
        const bool missing = AttachmentFile(path, settings_.page.attachFolder).isEmpty();
        item->setToolTip(missing ? QStringLiteral("Attached file(s) missing (moved or deleted)")
                                 : QStringLiteral("Use right mouse button to access attached file(s)"));
        item->setIcon(style()->standardIcon(missing ? QStyle::SP_MessageBoxWarning : QStyle::SP_FileIcon));
    }
    const bool any = !page_.attachments.isEmpty();
    // The split is set only when the list is about to appear, so a width the user dragged stays
    // while it is shown; e.g. a 600-pixel view gives 476 and 124, and a 200-pixel view gives 124
    // and 124.
    if (any && !attachmentPane_->isVisible())
        splitter_->setSizes({std::max(width() - kAttachmentPaneWidth, kAttachmentPaneWidth), kAttachmentPaneWidth});
    attachmentPane_->setVisible(any);
}

void TFrmMsg::ActivateLink(const QUrl& url)
{
    // ClassifyLink sorts the URL into one action, checking action links against the shown page's
    // token.
    const LinkTarget target = ClassifyLink(url.toString(), page_.token);
    switch (target.action) {
    case LinkAction::Command:
        Q_EMIT commandLink(target.argument);
        break;
    case LinkAction::Decrypt:
        // A decrypt link does nothing unless the page is marked encrypted.
        if (page_.encrypted)
            Q_EMIT decryptRequested();
        break;
    case LinkAction::Attachment: {
        bool ok = false;
        // A non-numeric argument does nothing, and OpenAttachment refuses numbers out of range.
        const int index = target.argument.toInt(&ok);
        if (ok)
            OpenAttachment(index);
        break;
    }
    case LinkAction::Mail:
        Q_EMIT mailtoRequested(target.argument);
        break;
    case LinkAction::Anchor:
        browser_->scrollToAnchor(target.argument);
        break;
    case LinkAction::Web:
        seams_.openLink(url);
        break;
    // Links of other schemes open only after confirmLink agrees.
    case LinkAction::Ask:
        if (seams_.confirmLink(url))
            seams_.openLink(url);
        break;
    case LinkAction::None:
        break;
    }
}

void TFrmMsg::OpenAttachment(int index)
{
    if (index < 0 || index >= page_.attachments.size())
        return;
    const QString file = AttachmentFile(page_.attachments.at(index), settings_.page.attachFolder);
    if (file.isEmpty()) {
        Q_EMIT statusText(QStringLiteral("Attached file(s) missing (moved or deleted)"));
        return;
    }
    // With the warning on, No stops here; Always Yes also turns the warning off in this view and
    // tells the owner through queryAttachChanged.
    if (settings_.queryAttach) {
        const AttachAnswer answer = seams_.confirmAttachment(file);
        if (answer == AttachAnswer::No)
            return;
        if (answer == AttachAnswer::AlwaysYes) {
            settings_.queryAttach = false;
            Q_EMIT queryAttachChanged(false);
        }
    }
    // The result of openFile is not looked at.
    seams_.openFile(file);
}

void TFrmMsg::ContextMenuFor(const QString& href, const QPoint& globalPos)
{
    if (href.isEmpty()) {
        Q_EMIT messageMenuRequested(globalPos);
        return;
    }
    const LinkTarget target = ClassifyLink(href, page_.token);
    // Over a mail address the owner shows its address menu, web and asked-for links get the web
    // menu, and every other action shows no menu.
    if (target.action == LinkAction::Mail) {
        Q_EMIT addressMenuRequested(target.argument, globalPos);
    } else if (target.action == LinkAction::Web || target.action == LinkAction::Ask) {
        menuLink_ = href;
        webMenu_->popup(globalPos);
    }
}

void TFrmMsg::OnRemoteImageWanted(const QUrl& url)
{
    // The toggle is offered as soon as any remote image is wanted, but images are fetched only
    // while it is on and the view is online.
    remoteImages_->setVisible(true);
    toolBar_->setVisible(true);
    if (remoteImages_->isChecked() && online_)
        fetcher_.Fetch(url);
}

void TFrmMsg::OnRemoteImagesToggled(bool on)
{
    // Turning it on lays the page out again, so each remote image is asked for again and now
    // fetched; turning it off resets the fetcher, while images already fetched stay in the
    // browser.
    if (on)
        Refresh();
    else
        fetcher_.Reset();
    Q_EMIT remoteImagesToggled(on);
}

void TFrmMsg::OnImageReady(const QUrl& url, const QByteArray& bytes)
{
    browser_->AddRemoteImage(url, bytes);
    Q_EMIT statusText(QString());
    // Images arriving together share one refresh: the zero-delay timer runs after the queued
    // events, and refreshPending_ blocks more timers until Refresh clears it.
    if (!refreshPending_) {
        refreshPending_ = true;
        QTimer::singleShot(0, this, &TFrmMsg::Refresh);
    }
}

void TFrmMsg::OnHovered(const QUrl& url)
{
    QString text = url.toString();
    // Address links show as "mailto:" links, e.g. "kivmaddress:X" shows "mailto:X", since 12 is
    // the length of "kivmaddress:"; any other "kivm" link shows an empty status.
    if (text.startsWith(u"kivmaddress:", Qt::CaseInsensitive))
        text = QStringLiteral("mailto:") + text.sliced(12);
    else if (text.startsWith(u"kivm", Qt::CaseInsensitive))
        text.clear();
    Q_EMIT statusText(text);
}

}  // namespace kiv
