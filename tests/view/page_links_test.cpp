/*
 * Tests the viewer's link helpers. NewPageToken makes page tokens. CommandHref and
 * MarkCommandLinks put a token into program links. ClassifyLink maps a clicked URL to an action
 * and an argument, and it honours program links only when they carry the page's token. The round
 * trip in CommandHrefTest ties the writer to the reader: what CommandHref emits must come back
 * unchanged through QUrl and ClassifyLink.
 */
#include "view/page_links.h"

#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace kiv {
namespace {

// A hundred draws are made, each 32 characters long, and all must differ; a single repeat shrinks
// the set below 100 and fails the last check.
TEST(PageTokenTest, TokensAreFreshAndLong)
{
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString token = NewPageToken();
        EXPECT_EQ(token.size(), 32);
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 100);
}

TEST(ClassifyLinkTest, Table)
{
    // Every case is judged against this token. Scheme and token match regardless of case, as the
    // uppercase row shows.
    const QString t = QStringLiteral("0123abcd");
    // A command argument is percent-decoded once, so "%2541" yields "%41" and not a further
    // decoded character. kivmaddress links become mailto. http and https go to the web, while ftp
    // and file ask first. Script, data, bare "#" and relative links do nothing.
    struct Case {
        QString url;
        LinkAction action;
        QString argument;
    } cases[] = {
        {"kivmcommand:0123abcd/menu/exit", LinkAction::Command, "menu/exit"},
        {"KIVMCOMMAND:0123ABCD/Address/Add/Joe <j@x>", LinkAction::Command, "Address/Add/Joe <j@x>"},
        {"kivmcommand:0123abcd/address/add/Ann%20%3Ca%40b%3E%2541", LinkAction::Command, "address/add/Ann <a@b>%41"},
        {"kivmcommand:menu/exit", LinkAction::None, ""},                 // no token: forged
        {"kivmcommand:0123abce/menu/exit", LinkAction::None, ""},        // another page's token
        {"kivmcommand:/menu/exit", LinkAction::None, ""},
        {"kivmdecrypt:0123abcd/message", LinkAction::Decrypt, ""},
        {"kivmdecrypt://message", LinkAction::None, ""},
        {"kivmattach:0123abcd/2", LinkAction::Attachment, "2"},
        {"kivmattach:2", LinkAction::None, ""},
        {"kivmaddress:joe@mail.example", LinkAction::Mail, "mailto:joe@mail.example"},
        {"mailto:joe@mail.example?subject=x", LinkAction::Mail, "mailto:joe@mail.example?subject=x"},
        {"http://a.example/", LinkAction::Web, "http://a.example/"},
        {"HTTPS://a.example/", LinkAction::Web, "HTTPS://a.example/"},
        {"ftp://a.example/f", LinkAction::Ask, "ftp://a.example/f"},
        {"file:///etc/passwd", LinkAction::Ask, "file:///etc/passwd"},
        {"javascript:alert(1)", LinkAction::None, ""},
        {"data:text/html,x", LinkAction::None, ""},
        {"#part2", LinkAction::Anchor, "part2"},
        {"#", LinkAction::None, ""},
        {"page.html", LinkAction::None, ""},
        {"", LinkAction::None, ""},
    };
    // Each failure message names its URL, so the failing row can be found.
    for (const Case& c : cases) {
        const LinkTarget target = ClassifyLink(c.url, t);
        EXPECT_EQ(target.action, c.action) << c.url.toStdString();
        EXPECT_EQ(target.argument, c.argument) << c.url.toStdString();
    }
    // With an empty page token, even a command link with an empty token part is refused.
    EXPECT_EQ(ClassifyLink(QStringLiteral("kivmcommand:/menu/exit"), QString()).action, LinkAction::None);
}

TEST(CommandHrefTest, ArgumentsKeepEveryCharacter)
{
    // The command mixes spaces, quotes, a literal "%41" and angle brackets, and each must survive
    // encoding and decoding.
    const QString command = QStringLiteral("address/add/Jo \"x\" 100%41 <j@x>");
    const QString href = CommandHref(QStringLiteral("tok"), command);
    EXPECT_EQ(href, QStringLiteral("kivmcommand:tok/address/add/Jo%20%22x%22%20100%2541%20%3Cj%40x%3E"));
    // The href needs no HTML escaping, so it can go straight into an attribute.
    EXPECT_EQ(href.toHtmlEscaped(), href);
    // Passing the href through QUrl mimics what a click delivers.
    const LinkTarget clicked = ClassifyLink(QUrl(href).toString(), QStringLiteral("tok"));
    EXPECT_EQ(clicked.action, LinkAction::Command);
    EXPECT_EQ(clicked.argument, command);
}

TEST(MarkCommandLinksTest, EveryCommandLinkGetsTheToken)
{
    // The token goes right after the scheme of each program link, and a mixed-case scheme is
    // written in lowercase; other links are left alone.
    EXPECT_EQ(MarkCommandLinks(u"<a href=\"kivmcommand:menu/help\">h</a><a href=\"KivmCommand:accounts\">a</a>"
                               u"<a href=\"http://x\">w</a>",
                               QStringLiteral("T")),
              QStringLiteral("<a href=\"kivmcommand:T/menu/help\">h</a><a href=\"kivmcommand:T/accounts\">a</a>"
                             "<a href=\"http://x\">w</a>"));
}

}  // namespace
}  // namespace kiv
