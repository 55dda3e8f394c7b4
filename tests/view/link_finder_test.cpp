/*
 * Checks LinkifyText, which links scheme addresses, www names and bare e-mail addresses in escaped
 * text, and LinkifyOutgoingHtml, which in HTML links only addresses that carry a scheme. The rows
 * pin down trailing punctuation, the character allowed before a match and the handling of
 * entities. Each long run has one fixed expected output.
 */
#include "view/link_finder.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(LinkifyTextTest, Table)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"see http://a.example/x.", "see <a href=\"http://a.example/x\">http://a.example/x</a>."},
        {"(https://a.example/?q=1&amp;r=2)", "(<a href=\"https://a.example/?q=1&amp;r=2\">https://a.example/?q=1&amp;r=2</a>)"},
        {"HTTP://A.EXAMPLE!?", "<a href=\"HTTP://A.EXAMPLE\">HTTP://A.EXAMPLE</a>!?"},
        {"mailto:x@y.example,", "<a href=\"mailto:x@y.example\">mailto:x@y.example</a>,"},
        {"www.a.example/p; and", "<a href=\"http://www.a.example/p\">www.a.example/p</a>; and"},
        {"-www.a.example", "-<a href=\"http://www.a.example\">www.a.example</a>"},
        {"xwww.a.example", "xwww.a.example"},
        {"=\"http://a.example\"", "=\"http://a.example\""},  // after a quote or "=": an attribute
        {"write to joe@mail.example.", "write to <a href=\"kivmaddress:joe@mail.example\">joe@mail.example</a>."},
        {"joe.doe@mail.example", "joe.doe@mail.example"},  // the first dot comes before the "@"
        {"joe@localhost", "joe@localhost"},
        {"a/joe@mail.example", "a/joe@mail.example"},
        {"@mail.example", "@mail.example"},
        // A quote in a link cannot leave the attribute; entities are decoded, then escaped.
        {"http://a.example/\"onclick=\"x", "<a href=\"http://a.example/&quot;onclick=&quot;x\">http://a.example/\"onclick=\"x</a>"},
        {"http://a.example/&#233;", "<a href=\"http://a.example/é\">http://a.example/&#233</a>;"},
        {"&lt;http://a.example/x&gt; &#60;http://b.example&#62;",
         "&lt;<a href=\"http://a.example/x\">http://a.example/x</a>&gt; &#60;<a href=\"http://b.example\">http://b.example</a>&#62;"},
        {"http://a.example/x joe@mail.example", "<a href=\"http://a.example/x\">http://a.example/x</a> "
                                                "<a href=\"kivmaddress:joe@mail.example\">joe@mail.example</a>"},
        {"http://a.example/joe@mail.example", "<a href=\"http://a.example/joe@mail.example\">http://a.example/joe@mail.example</a>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkifyText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(LinkifyTextTest, HostileRunsStayLinear)
{
    const QString at = QString(2'000'000, u'@');
    EXPECT_EQ(LinkifyText(at), at);
    const QString pairs = QStringLiteral("a@").repeated(1'000'000);
    EXPECT_EQ(LinkifyText(pairs), pairs);
    // The address appears twice, once in the href and once as text, plus 15 fixed characters: the
    // opening '<a href="' has 9, the '">' has 2 and '</a>' has 4.
    const QString longLink = QStringLiteral("http://") + QString(5'000'000, u'x');
    EXPECT_EQ(LinkifyText(longLink).size(), 2 * longLink.size() + 15);
}

// A scheme address right after a tag's '>' is left alone, while one after a blank or a line break
// is linked. Neither www names nor bare addresses are linked here.
TEST(LinkifyOutgoingHtmlTest, Table)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<p>x ftp://f.example/a, news://n.example.</p>",
         "<p>x <a href=\"ftp://f.example/a\">ftp://f.example/a</a>, <a href=\"news://n.example\">news://n.example</a>.</p>"},
        {"<p>http://a.example</p>", "<p>http://a.example</p>"},  // right after a tag
        {"<a href=\"http://a.example\">x</a>", "<a href=\"http://a.example\">x</a>"},
        {"<img src=http://a.example/i.png>", "<img src=http://a.example/i.png>"},
        {"<p>see www.a.example or joe@mail.example</p>", "<p>see www.a.example or joe@mail.example</p>"},
        {"x\nMAILTO:joe@mail.example<br>", "x\n<a href=\"MAILTO:joe@mail.example\">MAILTO:joe@mail.example</a><br>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkifyOutgoingHtml(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    const QString links = QStringLiteral(" http://").repeated(500'000);
    EXPECT_EQ(LinkifyOutgoingHtml(links), QStringLiteral(" <a href=\"http://\">http://</a>").repeated(500'000));
}

}  // namespace
}  // namespace kiv
