/*
 * Checks SanitizeHtml and the link-scheme helpers against tables of exact input and output. The
 * sanitizer drops the listed elements together with their content, strips event attributes and any
 * href or action with a refused scheme, requotes kept attributes with double quotes and escapes a
 * '<' that opens nothing. An unterminated script, comment or quoted attribute swallows the rest of
 * the input.
 */
#include "view/html_sanitizer.h"

#include "view/link_finder.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Scheme checks see through case, leading blanks, tabs and character references, so
// 'java\tscript:' and '&#107;ivmcommand:' are refused and leave a bare <a>. Only exact element
// names count, so '<scripts>' survives. The html and head wrappers disappear while title and body
// stay, and form controls are removed but a button's text is kept.
TEST(SanitizeHtmlTest, Table)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<p align=center>Hi</p>", "<p align=\"center\">Hi</p>"},
        {"<script>alert(1)</script>x", "x"},
        {"<SCRIPT type='a'>a</script >b</SCRIPT>c", "bc"},
        {"<script>never closed", ""},
        {"<scripts>x</scripts>", "<scripts>x</scripts>"},
        {"<iframe src=http://a.example></iframe><object data=x>o</object>y", "y"},
        {"<img src=\"http://a.example/p.gif\" onerror=\"x()\" ONLOAD=y>", "<img src=\"http://a.example/p.gif\">"},
        {"<a href=\"kivmcommand:menu/exit\">exit</a>", "<a>exit</a>"},
        {"<a href=\" KivmCommand:menu/exit\">e</a>", "<a>e</a>"},
        {"<a href=\"&#107;ivmcommand:menu/exit\">e</a>", "<a>e</a>"},
        {"<a href=\"java\tscript:x()\">j</a>", "<a>j</a>"},
        {"<a href=\"JaVaScRiPt&#58;x()\">j</a>", "<a>j</a>"},
        {"<a href='data:text/html,x'>d</a><a href=vbscript:x>v</a>", "<a>d</a><a>v</a>"},
        {"<a href=\"kivmdecrypt://message\">d</a>", "<a>d</a>"},
        {"<a href=\"http://a.example/?a=1&amp;b=2\">w</a>", "<a href=\"http://a.example/?a=1&amp;b=2\">w</a>"},
        {"<a href=\"ftp://a.example/f\">f</a>", "<a href=\"ftp://a.example/f\">f</a>"},
        {"<form action=\"kivmcommand:menu/exit\" method=post><input type=submit value=Go>"
         "<button formaction=\"kivmcommand:x\">B</button></form>",
         "B"},
        {"<meta http-equiv=refresh content=\"0;url=http://a.example\"><base href=\"http://a.example/\">t", "t"},
        {"<link rel=stylesheet href=http://a.example/s.css>t", "t"},
        {"<html><head><title>T</title></head><body bgcolor=white>b</body></html>",
         "<title>T</title><body bgcolor=\"white\">b"},
        {"a<!-- <script>x</script> -->b<!-- open", "ab"},
        {"<!DOCTYPE html><?xml x?>t", "t"},
        {"1 < 2 <3 </ 4", "1 &lt; 2 &lt;3 &lt;/ 4"},
        {"<b title='a\"b<c>'>x</b>", "<b title=\"a&quot;b&lt;c&gt;\">x</b>"},
        {"<br/><hr />", "<br /><hr />"},
        {"<img src=\"x\" title=\"never closed>", ""},
        {"<p\nstyle=\"color:red\"\n>t", "<p style=\"color:red\">t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SanitizeHtml(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SanitizeHtmlTest, TextFilterSkipsTagsAndLinks)
{
    const QString html = QStringLiteral(
        "<p title=\"http://a.example\">see http://b.example</p>"
        "<a href=\"http://c.example\">http://c.example</a> joe@mail.example"
        "<style>p { background: url(http://d.example/i.gif) }</style><title>www.e.example</title>");
    // The filter runs on text runs only, not on attribute values, anchor text, or style and title
    // content. Its kivmaddress link stays even though IsAllowedContentLink refuses that scheme, so
    // the filter's output is not checked for schemes again.
    EXPECT_EQ(SanitizeHtml(html, LinkifyText),
              QStringLiteral("<p title=\"http://a.example\">see <a href=\"http://b.example\">http://b.example</a></p>"
                             "<a href=\"http://c.example\">http://c.example</a> "
                             "<a href=\"kivmaddress:joe@mail.example\">joe@mail.example</a>"
                             "<style>p { background: url(http://d.example/i.gif) }</style><title>www.e.example</title>"));
}

TEST(SanitizeHtmlTest, HostileShapesStayLinear)
{
    // No '<' here is followed by a tag name, so each one is escaped on its own.
    const QString opens = QString(2'000'000, u'<');
    EXPECT_EQ(SanitizeHtml(opens), QStringLiteral("&lt;").repeated(2'000'000));
    // The first opener never closes, so it swallows all the later ones and nothing is written.
    const QString scripts = QStringLiteral("<script>").repeated(200'000);
    EXPECT_EQ(SanitizeHtml(scripts), QString());
    const QString attributes = QStringLiteral("<p ") + QStringLiteral("onx=1 ").repeated(500'000) + u'>';
    EXPECT_EQ(SanitizeHtml(attributes), QStringLiteral("<p>"));
    const QString comments = QStringLiteral("<!--").repeated(500'000);
    EXPECT_EQ(SanitizeHtml(comments), QString());
}

// LinkScheme lower-cases the scheme after trimming and after removing character references and
// line-break or invisible characters inside it. Relative links, including '/p:x' whose colon
// follows a slash, give an empty scheme, which IsAllowedContentLink accepts.
TEST(LinkSchemeTest, Table)
{
    struct Case {
        const char* in;
        const char* scheme;
        bool allowed;
    } cases[] = {
        {"http://a", "http", true},
        {" MAILTO:x@y", "mailto", true},
        {"page.html", "", true},
        {"/p:x", "", true},
        {"#top", "", true},
        {"kivmaddress:x@y", "kivmaddress", false},
        {"kivm\ncommand:x", "kivmcommand", false},
        {"java\xe2\x80\x8bscript:x", "javascript", false},  // a zero-width blank inside
        {"&#x6A;avascript:x", "javascript", false},
        {"data:image/png;base64,AA", "data", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkScheme(QString::fromUtf8(c.in)), QString::fromUtf8(c.scheme)) << c.in;
        EXPECT_EQ(IsAllowedContentLink(QString::fromUtf8(c.in)), c.allowed) << c.in;
    }
}

}  // namespace
}  // namespace kiv
