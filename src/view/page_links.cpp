/*
 * Makes and reads the program's own link schemes. The builders write a scheme, the page token, "/"
 * and a payload; ClassifyLink turns a clicked URL back into an action, and ProgramLink honours
 * command, decrypt and attachment links only when they carry the current page's token.
 */
#include "view/page_links.h"

#include "view/html_sanitizer.h"

#include <QRandomGenerator>
#include <QUrl>

#include <array>

namespace kiv {

namespace {

const QString kCommandScheme = QStringLiteral("kivmcommand:");
const QString kDecryptScheme = QStringLiteral("kivmdecrypt:");
const QString kAttachScheme = QStringLiteral("kivmattach:");
const QString kAddressScheme = QStringLiteral("kivmaddress:");

// The text after "scheme:token/" when the link carries the token, else nothing.
std::optional<QString> AfterToken(const QString& url, const QString& scheme, const QString& token)
{
    const QString marked = scheme + token + u'/';
    // An empty token matches nothing, so a page without one has no live links; the comparison
    // ignores case.
    if (token.isEmpty() || !url.startsWith(marked, Qt::CaseInsensitive))
        return std::nullopt;
    return url.sliced(marked.size());
}

LinkTarget ProgramLink(const QString& url, const QString& token)
{
    if (const auto command = AfterToken(url, kCommandScheme, token))
        return {LinkAction::Command, QUrl::fromPercentEncoding(command->toUtf8())};
    if (AfterToken(url, kDecryptScheme, token))
        return {LinkAction::Decrypt, {}};
    if (const auto number = AfterToken(url, kAttachScheme, token))
        return {LinkAction::Attachment, *number};
    // Address links need no token, because they only open a new mail.
    if (url.startsWith(kAddressScheme, Qt::CaseInsensitive))
        return {LinkAction::Mail, QStringLiteral("mailto:") + url.sliced(kAddressScheme.size())};
    return {};
}

}  // namespace

QString NewPageToken()
{
    std::array<quint32, 4> words{};
    // Four 32-bit words from the system generator, each written as eight hex digits (0x1a becomes
    // "0000001a"), give a 32-character token.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString token;
    for (quint32 word : words)
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token;
}

QString CommandHref(const QString& token, const QString& command)
{
    return kCommandScheme + token + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(command, "/"));
}

QString DecryptHref(const QString& token)
{
    return kDecryptScheme + token + QStringLiteral("/message");
}

QString AttachmentHref(const QString& token, int index)
{
    return kAttachScheme + token + u'/' + QString::number(index);
}

QString MarkCommandLinks(QStringView html, const QString& token)
{
    return html.toString().replace(kCommandScheme, kCommandScheme + token + u'/', Qt::CaseInsensitive);
}

LinkTarget ClassifyLink(const QString& url, const QString& token)
{
    // A bare "#" targets nothing, while "#top" becomes an anchor named "top".
    if (url.startsWith(u'#'))
        return url.size() > 1 ? LinkTarget{LinkAction::Anchor, url.sliced(1)} : LinkTarget{};
    const QString scheme = LinkScheme(url);
    if (scheme.startsWith(u"kivm"))
        return ProgramLink(url, token);
    if (scheme == u"mailto")
        return {LinkAction::Mail, url};
    if (scheme == u"http" || scheme == u"https")
        return {LinkAction::Web, url};
    // Relative links and those IsAllowedContentLink refuses do nothing; links with any other
    // scheme are returned as Ask.
    if (scheme.isEmpty() || !IsAllowedContentLink(url))
        return {};
    return {LinkAction::Ask, url};
}

}  // namespace kiv
