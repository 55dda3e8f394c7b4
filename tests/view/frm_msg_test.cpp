/*
 * Tests the message view TFrmMsg with messages that try to run commands or fetch remote content,
 * and with ordinary mail. The view is built on a CountingNetwork that records every request and
 * given a Recorder whose seams stand in for opening files and links and asking the user. All
 * remote URLs point at a local HttpStub that counts connections. Tests write a message or a guide
 * page, let events run with Spin, then click links with real mouse events or emit anchorClicked
 * directly. They then compare what the Recorder, the network and the stub saw. Command links run
 * only from the program's own page, and a token from an earlier page does not work.
 */
#include "view/gui/frm_msg.h"

#include "http_stub.h"
#include "test_support.h"
#include "view/gui/message_browser.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Counts every request made through it; the hostile pages must make none.
class CountingNetwork : public QNetworkAccessManager {
public:
    // Every URL handed to createRequest, in order; tests expect it empty unless remote images were
    // allowed while online.
    QList<QUrl> urls;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        urls.append(request.url());
        // Passes the request on, so the caller still gets a real reply after it is counted.
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// What the view asked of the desktop and the user, and the signals it sent.
struct Recorder {
    QStringList commands;
    QStringList mails;
    QStringList openedFiles;
    QStringList openedLinks;
    QStringList askedLinks;
    QStringList askedFiles;
    int decrypts = 0;
    QList<bool> queryAttachChanges;
    // The answer of the link question seam; false by default, so a link that is asked about is not
    // opened.
    bool confirmLinks = false;
    AttachAnswer attachAnswer = AttachAnswer::Yes;

    // In order, the four callbacks open a file, open a link, ask about a link and ask about an
    // attachment. Each records its argument and returns the preset answer.
    MessageViewSeams Seams()
    {
        return {[this](const QString& path) { openedFiles.append(path); return true; },
                [this](const QUrl& url) { openedLinks.append(url.toString()); return true; },
                [this](const QUrl& url) { askedLinks.append(url.toString()); return confirmLinks; },
                [this](const QString& path) { askedFiles.append(path); return attachAnswer; }};
    }

    // Connects the view's signals so commands, mailto requests, decrypt requests and queryAttach
    // changes are counted.
    void Watch(TFrmMsg& view)
    {
        QObject::connect(&view, &TFrmMsg::commandLink, [this](const QString& c) { commands.append(c); });
        QObject::connect(&view, &TFrmMsg::mailtoRequested, [this](const QString& m) { mails.append(m); });
        QObject::connect(&view, &TFrmMsg::decryptRequested, [this] { ++decrypts; });
        QObject::connect(&view, &TFrmMsg::queryAttachChanged, [this](bool on) { queryAttachChanges.append(on); });
    }
};

// Processes events until ms milliseconds pass, at most 10 ms at a time, so queued loads and
// signals have time to arrive.
void Spin(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Anchor {
    QString href;
    int position = 0;  // a character inside the anchor's text
};

// Gathers every text fragment with a non-empty anchor href; a link split into several fragments by
// formatting yields one entry per fragment.
QList<Anchor> Anchors(const QTextDocument& document)
{
    QList<Anchor> anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments without an href, such as named targets, cannot be clicked and are left
            // out.
            if (fragment.charFormat().isAnchor() && !fragment.charFormat().anchorHref().isEmpty())
                anchors.append({fragment.charFormat().anchorHref(), fragment.position() + fragment.length() / 2});
        }
    }
    return anchors;
}

// Clicks every link of the page with the mouse, as a user would.
QStringList ClickEveryAnchor(TFrmMsg& view)
{
    QStringList clicked;
    MessageBrowser* browser = view.browser();
    // Each anchor is first scrolled into view, so its caret rectangle is in viewport coordinates.
    for (const Anchor& anchor : Anchors(*browser->document())) {
        QTextCursor cursor(browser->document());
        cursor.setPosition(anchor.position);
        browser->setTextCursor(cursor);
        browser->ensureCursorVisible();
        QRect caret = browser->cursorRect(cursor);
        const QPoint at(caret.center().x() + 2, caret.center().y());
        // Only anchors actually found under the point 2 px right of the caret centre are clicked
        // and counted; others are skipped.
        if (browser->anchorAt(at) != anchor.href)
            continue;
        clicked.append(anchor.href);
        QWidget* viewport = browser->viewport();
        const QPointF global = viewport->mapToGlobal(QPointF(at));
        // A press then a release on the viewport, as a mouse would send them, so the browser's own
        // link handling decides what happens.
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QApplication::sendEvent(viewport, &release);
    }
    return clicked;
}

// Encodes a solid-colour image as PNG bytes for the stub to serve.
QByteArray PngBytes(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class FrmMsgTest : public ::testing::Test {
protected:
    // Makes an attachment folder holding report.pdf, then builds the view on the counting network
    // with the recorder's seams. A tall window lets more of a page be laid out on screen at once.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        settings_.page.attachFolder = dir_.filePath("Attach");
        QDir().mkpath(settings_.page.attachFolder);
        ASSERT_TRUE(test::WriteFile(settings_.page.attachFolder + "/report.pdf", "%PDF"));
        view_ = std::make_unique<TFrmMsg>(&network_, settings_, recorder_.Seams());
        recorder_.Watch(*view_);
        view_->resize(800, 2000);
        view_->show();
    }

    // A message that tries many routes at once: a command in a header, stylesheet and background
    // URLs, a remote image, and command links with and without a guessed token. It also has a
    // form, a script, decrypt and attachment links, and an entity-encoded scheme. Every remote URL
    // points at the stub, so any fetch shows up as a connection.
    QByteArray Hostile() const
    {
        // The stub's base URL, to which each resource path is appended.
        const QByteArray stub = stub_.Url("").toUtf8();
        return "From mallory@evil.example Mon Mar 04 10:00:00 2024\r\n"
               "From: Mallory <mallory@evil.example>\r\n"
               "To: victim@home.example\r\n"
               "Subject: Hostile\r\n"
               "X-URL: kivmcommand:menu/exit\r\n"
               "MIME-Version: 1.0\r\n"
               "Content-Type: text/html; charset=utf-8\r\n"
               "\r\n"
               "<html><head><link rel=\"stylesheet\" href=\"" + stub + "/s.css\">"
               "<style>p { background-image: url(" + stub + "/bg.gif) }</style></head>\r\n"
               "<body background=\"" + stub + "/body.gif\">\r\n"
               "<p><img src=\"" + stub + "/pixel.gif\" width=\"20\" height=\"20\"></p>\r\n"
               "<p><a href=\"kivmcommand:menu/exit\">exit</a></p>\r\n"
               "<p><a href=\"kivmcommand:0123456789abcdef0123456789abcdef/menu/exit\">guessed token</a></p>\r\n"
               "<form action=\"kivmcommand:menu/exit\" method=\"post\"><input type=\"submit\" value=\"Go\"></form>\r\n"
               "<p><a href=\"javascript:alert(1)\">script link</a></p>\r\n"
               "<script>document.location = 'kivmcommand:menu/exit';</script>\r\n"
               "<p><a href=\"kivmdecrypt://message\">decrypt</a> <a href=\"kivmattach:0\">attachment</a></p>\r\n"
               "<p><a href=\"&#107;ivmcommand:menu/exit\">encoded</a></p>\r\n"
               "</body></html>\r\n";
    }

    QCoreApplication* app_ = QCoreApplication::instance();
    test::HttpStub stub_;
    CountingNetwork network_;
    QTemporaryDir dir_;
    ViewSettings settings_;
    Recorder recorder_;
    // Declared last, so it is destroyed first, before the network, settings and recorder it was
    // given.
    std::unique_ptr<TFrmMsg> view_;
};

TEST_F(FrmMsgTest, HostileMessageRunsNothingAndFetchesNothing)
{
    // Links as the message writes them, clicked even though the page no longer shows them.
    const QStringList written{"kivmcommand:menu/exit", "kivmcommand:0123456789abcdef0123456789abcdef/menu/exit",
                              "javascript:alert(1)", "kivmdecrypt://message", "kivmattach:0",
                              "kivmcommand:" + QString(32, u'0') + "/menu/exit"};
    // With the header table shown, four links remain clickable, and the only commands that arrive
    // are the address offers for the From and To addresses. None of the message's own links
    // survive.
    struct Case {
        const char* name;
        bool headers;
        int anchors;           // links left on the page
        QStringList commands;  // only the address-book offers of the header table
    } cases[] = {
        {"without the header table", false, 0, {}},
        {"with the header table", true, 4,
         {"address/add/Mallory <mallory@evil.example>", "address/add/ <victim@home.example>"}},
    };
    for (const Case& c : cases) {
        // Reset per case so that each case's counts start from zero.
        recorder_ = {};
        view_->SetShowHeaders(c.headers);
        view_->WriteMessage(Hostile());
        Spin(200);
        const QStringList clicked = ClickEveryAnchor(*view_);
        // Emitting anchorClicked directly tries each written link, even though no anchor on the
        // page still carries it.
        for (const QString& href : written)
            Q_EMIT view_->browser()->anchorClicked(QUrl(href));
        Spin(100);
        EXPECT_EQ(clicked.size(), c.anchors) << c.name;
        EXPECT_EQ(recorder_.commands, c.commands) << c.name;
        EXPECT_TRUE(recorder_.openedLinks.isEmpty()) << c.name << recorder_.openedLinks.join(' ').toStdString();
        EXPECT_TRUE(recorder_.askedLinks.isEmpty()) << c.name;
        EXPECT_TRUE(recorder_.openedFiles.isEmpty()) << c.name;
        EXPECT_TRUE(recorder_.askedFiles.isEmpty()) << c.name;
        EXPECT_EQ(recorder_.decrypts, 0) << c.name;
        EXPECT_TRUE(network_.urls.isEmpty()) << c.name;
        EXPECT_EQ(stub_.connections(), 0) << c.name;
        // The remote-images action stays visible, so loading the blocked images remains the user's
        // choice.
        EXPECT_TRUE(view_->remoteImagesAction()->isVisible()) << c.name;
        // The rendered HTML must not keep any href that ends in menu/exit.
        EXPECT_FALSE(view_->browser()->toHtml().contains("menu/exit\"")) << c.name;
    }
}

TEST_F(FrmMsgTest, TheSameCommandLinksRunOnTheProgramsOwnPage)
{
    view_->ShowGuide(
        "<html><body><p><a href=\"kivmcommand:menu/exit\">exit</a></p>"
        "<p><a href=\"KIVMCOMMAND:perform/hideguideonstartup\">hide</a></p>"
        "<p><a href=\"kivmcommand:address/add/Ann &lt;ann@mail.example&gt;\">add</a></p>"
        "<p><img src=\"" + stub_.Url("/logo.gif") + "\"></p></body></html>");
    Spin(100);
    ClickEveryAnchor(*view_);
    // Entities in an href are decoded before the command is sent, so &lt; and &gt; arrive as < and
    // >; an upper-case scheme also works.
    EXPECT_EQ(recorder_.commands,
              QStringList({"menu/exit", "perform/hideguideonstartup", "address/add/Ann <ann@mail.example>"}));
    // The guide's remote logo is not fetched either.
    EXPECT_TRUE(network_.urls.isEmpty());

    // The token of the page shown counts, not that of a page shown before.
    recorder_.commands.clear();
    view_->ShowGuide("<a href=\"kivmcommand:menu/exit\">exit</a>");
    // The guide's token, read before the message below replaces the page.
    const QString oldToken = view_->page().token;
    view_->WriteMessage(Hostile());
    Q_EMIT view_->browser()->anchorClicked(QUrl("kivmcommand:" + oldToken + "/menu/exit"));
    EXPECT_TRUE(recorder_.commands.isEmpty());
}

// Remote images stay blocked until the action is checked, and then load only while the view is
// online. Only the image itself is fetched, not the stylesheet.
TEST_F(FrmMsgTest, RemoteImagesLoadOnlyWhenAsked)
{
    const QByteArray png = PngBytes({20, 20}, Qt::red);
    // Only the pixel has an answer; no other path is served.
    stub_.Answer("/pixel.gif", test::HttpStub::Ok(png));
    view_->SetShowHeaders(false);
    view_->WriteMessage(Hostile());
    Spin(200);
    EXPECT_TRUE(network_.urls.isEmpty());
    EXPECT_EQ(stub_.connections(), 0);

    QList<bool> toggles;
    QObject::connect(view_.get(), &TFrmMsg::remoteImagesToggled, [&toggles](bool on) { toggles.append(on); });
    // Checking the action while offline emits one toggle but fetches nothing.
    view_->SetOnline(false);
    view_->remoteImagesAction()->setChecked(true);
    Spin(200);
    EXPECT_EQ(toggles, QList<bool>{true});
    EXPECT_TRUE(network_.urls.isEmpty());  // not while offline

    view_->SetOnline(true);
    const QUrl pixel(stub_.Url("/pixel.gif"));
    const QDeadlineTimer deadline(5000);
    // Waits up to 5 s for the image to appear among the browser's resources once going online lets
    // the load start.
    while (view_->browser()->loadResource(QTextDocument::ImageResource, pixel).isNull() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(view_->browser()->loadResource(QTextDocument::ImageResource, pixel).toByteArray(), png);
    // Every request made goes to the stub over plain http.
    for (const QUrl& url : network_.urls)
        EXPECT_EQ(url.scheme(), "http") << url.toString().toStdString();
    EXPECT_TRUE(network_.urls.contains(pixel));
    EXPECT_FALSE(network_.urls.contains(QUrl(stub_.Url("/s.css"))));  // only images are ever asked for
}

// A plain-text message, so the page has no links of its own. Each case emits one URL and checks
// its scheme's handling. http and https open directly, while mailto and kivmaddress become a
// mailto request. ftp is asked about and opens only when confirmed, and javascript or an untokened
// command does nothing.
TEST_F(FrmMsgTest, LinksAreDispatchedByScheme)
{
    view_->WriteMessage("From a\r\nFrom: a@mail.example\r\n\r\ntext\r\n");
    struct Case {
        QString url;
        bool confirm;
        QStringList mails;
        QStringList asked;
        QStringList opened;
    } cases[] = {
        {"http://a.example/", false, {}, {}, {"http://a.example/"}},
        {"https://a.example/", false, {}, {}, {"https://a.example/"}},
        {"mailto:ann@mail.example", false, {"mailto:ann@mail.example"}, {}, {}},
        {"kivmaddress:ann@mail.example", false, {"mailto:ann@mail.example"}, {}, {}},
        {"ftp://a.example/f", false, {}, {"ftp://a.example/f"}, {}},
        {"ftp://a.example/f", true, {}, {"ftp://a.example/f"}, {"ftp://a.example/f"}},
        {"javascript:alert(1)", true, {}, {}, {}},
        {"kivmcommand:menu/exit", true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        recorder_ = {};
        // Decides whether an asked link is then opened.
        recorder_.confirmLinks = c.confirm;
        Q_EMIT view_->browser()->anchorClicked(QUrl(c.url));
        EXPECT_EQ(recorder_.mails, c.mails) << c.url.toStdString();
        EXPECT_EQ(recorder_.askedLinks, c.asked) << c.url.toStdString();
        EXPECT_EQ(recorder_.openedLinks, c.opened) << c.url.toStdString();
        EXPECT_TRUE(recorder_.commands.isEmpty()) << c.url.toStdString();
    }
}

// Over nothing, a right-click asks for the message menu; over address links, it asks for the
// address menu with a mailto form. Over web links it shows the view's web menu, and over command
// links, with or without the token, it shows nothing.
TEST_F(FrmMsgTest, RightClicksOpenTheMenuOfWhatIsUnderThePointer)
{
    view_->ShowGuide("<a href=\"kivmcommand:menu/exit\">exit</a>");
    // A command link with the current page's token, which still gets no menu.
    const QString command = "kivmcommand:" + view_->page().token + "/menu/exit";
    int messageMenus = 0;
    QStringList addressMenus;
    QObject::connect(view_.get(), &TFrmMsg::messageMenuRequested, [&messageMenus] { ++messageMenus; });
    QObject::connect(view_.get(), &TFrmMsg::addressMenuRequested,
                     [&addressMenus](const QString& mailto) { addressMenus.append(mailto); });
    struct Case {
        QString href;
        int messageMenus;
        QStringList addressMenus;
        bool webMenu;
    } cases[] = {
        {"", 1, {}, false},
        {command, 0, {}, false},
        {"kivmcommand:menu/exit", 0, {}, false},
        {"kivmaddress:ann@mail.example", 0, {"mailto:ann@mail.example"}, false},
        {"mailto:ann@mail.example", 0, {"mailto:ann@mail.example"}, false},
        {"http://a.example/", 0, {}, true},
        {"ftp://a.example/f", 0, {}, true},
    };
    for (const Case& c : cases) {
        messageMenus = 0;
        addressMenus.clear();
        // Hidden first, so each case's visibility reflects only its own call.
        view_->webMenu()->hide();
        view_->ContextMenuFor(c.href, QPoint(10, 10));
        EXPECT_EQ(messageMenus, c.messageMenus) << c.href.toStdString();
        EXPECT_EQ(addressMenus, c.addressMenus) << c.href.toStdString();
        EXPECT_EQ(view_->webMenu()->isVisible(), c.webMenu) << c.href.toStdString();
    }
    // The web menu opens its link as a click would.
    view_->ContextMenuFor("http://a.example/", QPoint(10, 10));
    // The web menu's first action opens the link through the same open seam a click uses.
    view_->webMenu()->actions().at(0)->trigger();
    EXPECT_EQ(recorder_.openedLinks, QStringList{"http://a.example/"});
    EXPECT_TRUE(recorder_.commands.isEmpty());
}

TEST_F(FrmMsgTest, FindAndSpaceBar)
{
    QString text = "From a\r\nFrom: a@mail.example\r\n\r\n";
    // 400 lines put the last one, needle, far below the first screen.
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    view_->resize(400, 300);
    view_->WriteMessage(text.toUtf8() + "needle\r\n");
    Spin(50);
    MessageBrowser* browser = view_->browser();
    struct Case {
        const char* text;
        bool found;
    } cases[] = {{"needle", true}, {"line 3", true}, {"needle", true}, {"haystack", false}, {"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(browser->FindText(c.text), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(browser->textCursor().selectedText(), c.text);
        }
    }
    browser->verticalScrollBar()->setValue(0);
    // Space scrolls down by the viewport height less 24 px, and Shift+Space back by the same
    // amount, so from 0 the values are step, 2·step, step.
    const int step = browser->viewport()->height() - 24;
    struct Key {
        Qt::KeyboardModifiers modifiers;
        int scroll;
    } keys[] = {{Qt::NoModifier, step}, {Qt::NoModifier, 2 * step}, {Qt::ShiftModifier, step}};
    for (const Key& k : keys) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, k.modifiers, " ");
        QApplication::sendEvent(browser, &press);
        EXPECT_EQ(browser->verticalScrollBar()->value(), k.scroll);
    }
}

TEST_F(FrmMsgTest, AttachmentsOpenAfterTheWarning)
{
    ASSERT_TRUE(test::WriteFile(dir_.filePath("elsewhere.pdf"), "%PDF"));
    // The canonical path is what the open seam receives, so symlinks in the temporary path do not
    // break the comparison.
    const QString inFolder = QFileInfo(settings_.page.attachFolder + "/report.pdf").canonicalFilePath();
    // Attachment 0 is inside the attachment folder, attachment 1 outside it.
    const QByteArray message = "From a\r\nFrom: a@mail.example\r\n\r\ntext\r\n"
                               "Attachment Converted: \"" + settings_.page.attachFolder.toUtf8() + "/report.pdf\"\r\n"
                               "Attachment Converted: \"" + dir_.filePath("elsewhere.pdf").toUtf8() + "\"\r\n";
    // Always Yes opens the file and also emits queryAttachChanged(false). A file outside the
    // folder, or an index past the list, is neither asked about nor opened.
    struct Case {
        const char* name;
        bool queryAttach;
        AttachAnswer answer;
        int index;
        int asked;
        QStringList opened;
        QList<bool> changes;
    } cases[] = {
        {"warning, yes", true, AttachAnswer::Yes, 0, 1, {inFolder}, {}},
        {"warning, no", true, AttachAnswer::No, 0, 1, {}, {}},
        {"warning, always yes", true, AttachAnswer::AlwaysYes, 0, 1, {inFolder}, {false}},
        {"no warning", false, AttachAnswer::No, 0, 0, {inFolder}, {}},
        {"a file outside the attachment folder", true, AttachAnswer::Yes, 1, 0, {}, {}},
        {"no such attachment", true, AttachAnswer::Yes, 7, 0, {}, {}},
    };
    for (const Case& c : cases) {
        ViewSettings settings = settings_;
        settings.queryAttach = c.queryAttach;
        view_->SetSettings(settings);
        view_->WriteMessage(message);
        recorder_ = {};
        recorder_.attachAnswer = c.answer;
        // The link carries the current page token and the attachment index.
        Q_EMIT view_->browser()->anchorClicked(QUrl(QStringLiteral("kivmattach:%1/%2").arg(view_->page().token).arg(c.index)));
        EXPECT_EQ(recorder_.askedFiles.size(), c.asked) << c.name;
        EXPECT_EQ(recorder_.openedFiles, c.opened) << c.name;
        EXPECT_EQ(recorder_.queryAttachChanges, c.changes) << c.name;
    }
    // After "Always Yes" the view stops asking.
    view_->SetSettings(settings_);
    view_->WriteMessage(message);
    recorder_ = {};
    recorder_.attachAnswer = AttachAnswer::AlwaysYes;
    // The second open of the same attachment must not ask again after Always Yes.
    view_->OpenAttachment(0);
    view_->OpenAttachment(0);
    EXPECT_EQ(recorder_.askedFiles.size(), 1);
    EXPECT_EQ(recorder_.openedFiles.size(), 2);
}

TEST_F(FrmMsgTest, ScreenshotOfAnHtmlMessageWithAnInlineImage)
{
    QImage picture(360, 180, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, 0, 180);
        sky.setColorAt(0, QColor("#4a90d9"));
        sky.setColorAt(1, QColor("#dff1ff"));
        painter.fillRect(picture.rect(), sky);
        painter.setBrush(QColor("#2e7d32"));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(-60, 110, 300, 160));
        painter.drawEllipse(QRect(150, 120, 300, 160));
        painter.setBrush(QColor("#ffd54f"));
        painter.drawEllipse(QRect(280, 20, 50, 50));
    }
    // Saved in the attachment folder so the message's converted-attachment line refers to a real
    // image.
    const QString path = settings_.page.attachFolder + "/hills.bmp";
    ASSERT_TRUE(picture.save(path, "BMP"));
    view_->resize(760, 640);
    view_->WriteMessage(
        "From ann@mail.example Mon Mar 04 10:00:00 2024\r\n"
        "From: Ann Example <ann@mail.example>\r\n"
        "To: Bob Example <bob@mail.example>\r\n"
        "Subject: Photos from the weekend\r\n"
        "Date: Mon, 4 Mar 2024 10:00:00 +0100\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: text/html; charset=utf-8\r\n"
        "\r\n"
        "<html><body><p>Hi Bob,</p><p>here is the view from the hill we walked up on <b>Saturday</b>. "
        "The trail is described at https://trails.example/hill-walk.</p>"
        "<p>Best wishes,<br><i>Ann</i></p><img src=\"https://tracker.example/open.gif\"></body></html>\r\n"
        "Attachment Converted: \"" + path.toUtf8() + "\"\r\n");
    Spin(100);
    // grab renders the view without showing a screenshot; the remote tracking image in the message
    // must not have been requested.
    const QPixmap shot = view_->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(network_.urls.isEmpty());
    // The shot is saved only when KIVMAIL_SCREENSHOT_DIR is set; otherwise the test only checks
    // the render and the network.
    const QByteArray folder = qgetenv("KIVMAIL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(folder)).filePath("message-view.png"), "PNG"));
    }
}

}  // namespace
}  // namespace kiv
