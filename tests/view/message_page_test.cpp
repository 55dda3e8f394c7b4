/*
 * Renders stored messages with WriteMessage and checks the HTML for fragments that must or must
 * not appear. Each case builds raw message bytes with Stored, adjusts a copy of the fixture's
 * PageOptions and renders them. It then expands the placeholders in the expected fragments, since
 * the page token and temporary paths are known only at run time. The fixture provides an
 * attachment folder holding a picture, a text file, an HTML page and a contact card, plus a
 * private file beside it. Later tests cover where attachment lines are recognised, very large
 * inputs, encrypted messages and the token that separates generated pages from message pages.
 */
#include "view/message_page.h"

#include "test_support.h"
#include "view/page_links.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Prefixes an mbox-style 'From ' separator. The headers must end with CRLF, and the added CRLF is
// the blank line that ends them.
QByteArray Stored(const QByteArray& headers, const QByteArray& body)
{
    return "From joe@mail.example Mon Mar 04 10:00:00 2024\r\n" + headers + "\r\n" + body;
}

// Every header here carries text that must be escaped: an ampersand and quotes in a display name,
// a script tag in Subject and a tag after the date. Status is checked only in the full-header
// view.
const QByteArray kPlainHeaders =
    "From: \"Joe & Co\" <joe@mail.example>\r\n"
    "To: Ann <ann@mail.example>, bob@mail.example\r\n"
    "CC: \"Carl\" <carl@mail.example>\r\n"
    "Subject: <script>alert(1)</script> & more\r\n"
    "Date: Mon, 4 Mar 2024 10:00:00 +0100 <i>\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Status: U\r\n";

class MessagePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        attach_ = dir_.filePath("Attach");
        QDir().mkpath(attach_);
        ASSERT_TRUE(test::WriteFile(attach_ + "/photo.bmp", "BM"));
        ASSERT_TRUE(test::WriteFile(attach_ + "/notes.txt", "a <b> & c\r\nsecond"));
        ASSERT_TRUE(test::WriteFile(attach_ + "/page.html", "<html><body><p onclick=x()>hi</p><script>y</script>"));
        ASSERT_TRUE(test::WriteFile(attach_ + "/card.vcf", "BEGIN:VCARD\r\nFN:Ann <A>\r\nEMAIL;INTERNET:ann@mail.example\r\n"));
        ASSERT_TRUE(test::WriteFile(dir_.filePath("outside.txt"), "private"));
        // Each case copies options_, so an adjust function changes only its own copy.
        options_.attachFolder = attach_;
    }

    QByteArray AttachmentLine(const QString& path) const
    {
        return "Attachment Converted: \"" + path.toUtf8() + "\"\r\n";
    }

    QTemporaryDir dir_;
    QString attach_;
    PageOptions options_;
};

struct PageCase {
    const char* name;
    QByteArray headers;
    QByteArray body;
    // Absent entries are expanded the same way. PHOTO becomes the picture's fully encoded file URL
    // and DIR the temporary folder.
    std::function<void(PageOptions&)> adjust;
    QStringList present;  // "TOKEN" stands for the page's token, "ATTACH" for the attachment folder
    QStringList absent;
};

// Cases match substrings, not whole pages. In the attachment case, reference lines leave the body
// and are listed under Attachments. Files found in the folder, even through a Windows path, get
// kivmattach links numbered in order (picture 0, text 1, page 2), while missing ones get a
// moved-or-deleted note. Inline, the picture becomes an img, the text is escaped inside pre, the
// HTML is sanitized and the card becomes a line with an add-to-address-book link. A reference to a
// file outside the folder is treated as missing, so its contents do not appear.
TEST_F(MessagePageTest, PageStrings)
{
    // The expected img src uses the picture's canonical path.
    const QString photo = QFileInfo(attach_ + "/photo.bmp").canonicalFilePath();
    // Header values are escaped, and each address gets a mailto link and a '[+]' link whose
    // kivmcommand path carries the token and the percent-encoded full address. headerDivider joins
    // the recipients, and X-Bcc splits on commas and blanks. Plain text is escaped with numeric
    // references and its blank runs keep their width through &nbsp;, with links made afterwards,
    // so an href holds &amp; where the text shows &#38;. An X-URL with a kivmcommand scheme stays
    // text while a www address is linked. HTML bodies are sanitized and linked, the raw view
    // escapes them, and among alternatives the HTML part is shown.
    const PageCase cases[] = {
        {"header table escapes every value",
         kPlainHeaders,
         "Hello\r\n",
         {},
         {"<table width=\"100%\">",
          "<b>From:</b></font></td><td valign=\"top\"><font size=\"-1\" face=\"arial, helvetica\">Joe &amp; Co "
          "&lt;<a href=\"mailto:joe@mail.example\">joe@mail.example</a>&gt; <a href=\"kivmcommand:TOKEN/address/add/"
          "Joe%20%26%20Co%20%3Cjoe%40mail.example%3E\"",
          "<b>Subject:</b></font></td><td colspan=\"2\"><font size=\"-1\" face=\"arial, helvetica\">"
          "&lt;script&gt;alert(1)&lt;/script&gt; &amp; more<br></font></td></tr>",
          "Mon, 4 Mar 2024 10:00:00 +0100 &lt;i&gt;<br>",
          "<b>To:</b>",
          "<a href=\"mailto:ann@mail.example\">ann@mail.example</a>&gt; <a href=\"kivmcommand:TOKEN/address/add/Ann%20%3Cann%40mail.example%3E\" "
          "title=\"Add to address book\">[+]</a><br> &lt;<a href=\"mailto:bob@mail.example\">",
          "<b>CC:</b>",
          "</table><br><hr><br>Hello<br>"},
         {"<script>", "Joe & Co", "BCC:", "URL:", "Attachments:"}},
        {"the header divider comes from the settings",
         kPlainHeaders,
         "x\r\n",
         [](PageOptions& o) { o.headerDivider = ", "; },
         {"[+]</a>,  &lt;<a href=\"mailto:bob@mail.example\">"},
         {}},
        {"kept blind copies are listed",
         "From: a@mail.example\r\nX-Bcc: x@mail.example, y@mail.example z@mail.example\r\n",
         "x\r\n",
         {},
         {"<b>BCC:</b>", "mailto:x@mail.example", "mailto:y@mail.example", "mailto:z@mail.example"},
         {}},
        {"plain text is escaped before its links are made",
         "From: a@mail.example\r\n",
         "<b>see http://a.example/?a=1&b=2.</b>\r\n  two  blanks\twrite joe@mail.example\r\n",
         {},
         {"&#60;b&#62;see <a href=\"http://a.example/?a=1&amp;b=2\">http://a.example/?a=1&#38;b=2</a>.&#60;/b&#62;<br>",
          " &nbsp;two &nbsp;blanks&nbsp; &nbsp; &nbsp; &nbsp; write <a href=\"kivmaddress:joe@mail.example\">joe@mail.example</a><br>"},
         {"<b>see"}},
        {"an X-URL with a program scheme is text",
         "From: a@mail.example\r\nX-URL: <kivmcommand:menu/exit>\r\n",
         "x\r\n",
         {},
         {"<b>URL:</b></font></td><td colspan=\"2\"><font size=\"-1\" face=\"arial, helvetica\">kivmcommand:menu/exit<br>"},
         {"href=\"kivmcommand:menu", "href=\"kivmcommand:TOKEN/menu"}},
        {"an X-URL with a web address is a link",
         "From: a@mail.example\r\nX-URL: www.a.example/\"x\r\n",
         "x\r\n",
         {},
         {"<a href=\"http://www.a.example/&quot;x\">www.a.example/&quot;x</a><br>"},
         {}},
        {"HTML is made safe and its text linked",
         "From: a@mail.example\r\nContent-Type: text/html\r\n",
         "<html><body><p onclick=\"x()\">Go to www.a.example</p><script>evil()</script>\r\n"
         "<a href=\"kivmcommand:menu/exit\">exit</a><form action=\"kivmcommand:menu/exit\"><input type=submit></form>\r\n"
         "<a href=\"javascript:x()\">js</a><img src=\"http://a.example/i.gif\"></body></html>\r\n",
         {},
         {"<p>Go to <a href=\"http://www.a.example\">www.a.example</a></p>", "<a>exit</a>", "<a>js</a>",
          "<img src=\"http://a.example/i.gif\">"},
         {"onclick", "evil", "<form", "<input", "javascript:", "kivmcommand:menu", "</body>"}},
        {"the raw view shows HTML as text",
         "From: a@mail.example\r\nContent-Type: text/html\r\n",
         "<p>hi</p>\r\n",
         [](PageOptions& o) { o.raw = true; },
         {"&#60;p&#62;hi&#60;/p&#62;<br>"},
         {"<p>hi"}},
        {"full headers show every line escaped",
         kPlainHeaders,
         "x\r\n",
         [](PageOptions& o) { o.fullHeaders = true; },
         {"<table width=\"100%\"><tr><td><font size=\"-1\" face=\"arial, helvetica\">From: \"Joe &#38;&nbsp;Co\" "
          "&#60;<a href=\"kivmaddress:joe@mail.example\">joe@mail.example</a>&#62;<br>",
          "Subject: &#60;script&#62;alert(1)&#60;/script&#62;&nbsp;&#38;&nbsp;more<br>",
          "Status: U<br>"},
         {"<b>From:</b>", "[+]"}},
        {"no header table when switched off",
         kPlainHeaders,
         "x\r\n",
         [](PageOptions& o) { o.showHeaders = false; },
         {},
         {"<table", "From:"}},
        {"attachment lines become links and inline parts",
         "From: a@mail.example\r\n",
         "Text\r\nAttachment Converted: \"ATTACH/photo.bmp\"\r\nAttachment Converted: \"C:\\KivMail\\Attach\\notes.txt\"\r\n"
         "Attachment Converted: \"ATTACH/page.html\"\r\nAttachment Converted: \"ATTACH/card.vcf\"\r\n"
         "Attachment Converted: \"ATTACH/gone.gif\"\r\nAttachment Converted: \"ATTACH/report.pdf\"\r\n",
         {},
         {"<b>Attachments:</b>",
          "<a href=\"kivmattach:TOKEN/0\">photo.bmp</a><br><a href=\"kivmattach:TOKEN/1\">notes.txt</a>",
          "gone.gif (missing: moved or deleted)<br>report.pdf (missing: moved or deleted)",
          "Text<br><br><table border=\"1\"><tr><td bgcolor=\"#ffffff\"><b><font size=\"-1\" face=\"Arial\" color=\"#000000\">"
          "Attached card:</b> Ann &lt;A&gt; &lt;<a href=\"kivmaddress:ann@mail.example\">ann@mail.example</a>&gt; - "
          "<a href=\"kivmcommand:TOKEN/address/add/Ann%20%3CA%3E%20%3Cann%40mail.example%3E\">",
          "<br><img src=\"PHOTO\"><br><b><font size=\"-1\" face=\"Arial\">Image filename: <a href=\"kivmattach:TOKEN/0\">photo.bmp</a>",
          "Attached text follows, filename: <a href=\"kivmattach:TOKEN/1\">notes.txt</a></font></b><br><pre>a &#60;b&#62;&nbsp;&#38;&nbsp;c\nsecond\n<br></pre>",
          "Attached HTML document follows, filename: <a href=\"kivmattach:TOKEN/2\">page.html</a></font></b><br><body><p>hi</p><br>",
          "<br><b><font size=\"-1\" face=\"Arial\">KivMail: Attached image has been moved or deleted (ATTACH/gone.gif)</font></b><br>"},
         {"Attachment Converted:", "onclick", "<script>", "report.pdf</a>"}},
        {"inline files are read from the attachment folder only",
         "From: a@mail.example\r\n",
         "Attachment Converted: \"DIR/outside.txt\"\r\n",
         {},
         {"KivMail: Attached text document has been moved or deleted (DIR/outside.txt)"},
         {"private"}},
        {"inline parts can be switched off",
         "From: a@mail.example\r\n",
         "Attachment Converted: \"ATTACH/photo.bmp\"\r\n",
         [](PageOptions& o) { o.showInline = false; },
         {"kivmattach:TOKEN/0"},
         {"<img"}},
        {"the first alternative after the plain text is shown",
         "From: a@mail.example\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b\"\r\n",
         "--b\r\nContent-Type: text/plain\r\n\r\nplain\r\n--b\r\nContent-Type: text/html\r\n\r\n<p>rich</p>\r\n--b--\r\n",
         {},
         {"<br><hr><br><p>rich</p>"},
         {"plain"}},
    };
    for (const PageCase& c : cases) {
        PageOptions options = options_;
        if (c.adjust)
            c.adjust(options);
        QByteArray body = c.body;
        // Placeholders in the body become real paths before rendering, so the attachment lines
        // point at the fixture's files.
        body.replace("ATTACH", attach_.toUtf8()).replace("DIR", dir_.path().toUtf8());
        const MessagePage page = WriteMessage(Stored(c.headers, body), options);
        // Expected text is expanded only after rendering, because the token is known only from the
        // returned page.
        const auto expand = [&](QString text) {
            return text.replace("TOKEN", page.token)
                .replace("PHOTO", QUrl::fromLocalFile(photo).toString(QUrl::FullyEncoded))
                .replace("ATTACH", attach_)
                .replace("DIR", dir_.path());
        };
        // A plain message page is not special.
        EXPECT_FALSE(page.special) << c.name;
        for (const QString& text : c.present)
            EXPECT_TRUE(page.html.contains(expand(text))) << c.name << "\nwants: " << expand(text).toStdString()
                                                          << "\npage:  " << page.html.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(page.html.contains(expand(text))) << c.name << "\nholds: " << expand(text).toStdString();
    }
}

// A line counts as an attachment reference only when the reference starts the line, even with
// blanks after the closing quote. Its path is kept as written although the file does not exist.
// The indented line stays in the text.
TEST_F(MessagePageTest, AttachmentPathsAreKept)
{
    const MessagePage page = WriteMessage(
        Stored("From: a@mail.example\r\n", "a\r\nAttachment Converted: \"/x/one.pdf\"  \r\n"
                                           " Attachment Converted: \"/x/two.pdf\"\r\n"),
        options_);
    EXPECT_EQ(page.attachments, QStringList{"/x/one.pdf"});
    EXPECT_TRUE(page.html.contains(" Attachment Converted: \"/x/two.pdf\"<br>"));
}

// Each input repeats one shape many thousands of times. The page must still be produced and must
// not hold the refused command link.
TEST_F(MessagePageTest, HostileShapesStayLinear)
{
    struct Case {
        const char* name;
        QByteArray headers;
        QByteArray body;
    } cases[] = {
        {"a long plain line of addresses", "From: a@mail.example\r\n", QByteArray("x@y.z ").repeated(300'000)},
        {"a long HTML line of tags", "From: a@mail.example\r\nContent-Type: text/html\r\n",
         QByteArray("<a href=kivmcommand:x onclick=y>www.a.example</a><").repeated(50'000)},
        {"many attachment lines", "From: a@mail.example\r\n",
         QByteArray("Attachment Converted: \"/nowhere/f.gif\"\r\n").repeated(5'000)},
        {"many recipients", "From: a@mail.example\r\nTo: " + QByteArray("b@mail.example, ").repeated(20'000) + "\r\n", "x"},
    };
    for (const Case& c : cases) {
        const MessagePage page = WriteMessage(Stored(c.headers, c.body), options_);
        EXPECT_FALSE(page.html.isEmpty()) << c.name;
        EXPECT_FALSE(page.html.contains("kivmcommand:x")) << c.name;
    }
}

// With X-Encrypted-By and Status X, the page is special and encrypted. It shows a denial notice
// and a password link built by DecryptHref from the page token, and it leaves the encoded body
// out.
TEST_F(MessagePageTest, EncryptedMessagesShowTheNotice)
{
    const MessagePage page = WriteMessage(
        Stored("From: a@mail.example\r\nX-Encrypted-By: KivMail 1.0\r\nStatus: X\r\n", "c2VjcmV0\r\n"), options_);
    EXPECT_TRUE(page.special);
    EXPECT_TRUE(page.encrypted);
    EXPECT_TRUE(page.html.contains("<b>ACCESS DENIED</b>"));
    EXPECT_TRUE(page.html.contains("<a href=\"" + DecryptHref(page.token) + "\">enter the password</a>"));
    EXPECT_FALSE(page.html.contains("c2VjcmV0"));
}

// GeneratedPage prefixes the page token to kivmcommand paths, and ClassifyLink given that token
// sees a command. The same markup used as a message body loses its kivmcommand:menu link, and the
// message page gets a token of its own.
TEST_F(MessagePageTest, GeneratedPagesCarryLiveCommandsAndMessagesDoNot)
{
    const QString guide = QStringLiteral("<a href=\"kivmcommand:menu/exit\">Exit</a>");
    const MessagePage generated = GeneratedPage(guide);
    EXPECT_TRUE(generated.special);
    EXPECT_EQ(ClassifyLink("kivmcommand:" + generated.token + "/menu/exit", generated.token).action,
              LinkAction::Command);
    EXPECT_TRUE(generated.html.contains("kivmcommand:" + generated.token + "/menu/exit"));

    const MessagePage message =
        WriteMessage(Stored("From: a@mail.example\r\nContent-Type: text/html\r\n", guide.toUtf8() + "\r\n"), options_);
    EXPECT_NE(message.token, generated.token);
    EXPECT_FALSE(message.html.contains("kivmcommand:menu"));
}

}  // namespace
}  // namespace kiv
