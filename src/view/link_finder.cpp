#include "view/link_finder.h"

#include "view/decode_entities.h"

namespace kiv {

namespace {

// A blank, a bracket, an angle bracket or an escaped angle bracket ends a link.
bool EndsLink(QStringView rest)
{
    const QChar c = rest.front();
    if (c.isSpace() || c == u'(' || c == u')' || c == u'<' || c == u'>')
        return true;
    if (c != u'&')
        return false;
    for (const char16_t* escaped : {u"&#60;", u"&#62;", u"&lt;", u"&gt;"}) {
        if (rest.startsWith(escaped, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool IsTrailingPunctuation(QChar c)
{
    return QStringView(u"!+,-.:;=?").contains(c);
}

bool IsAddressChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
           || c == u'-' || c == u'_';
}

bool BlocksAddress(QChar c)
{
    return QStringView(u"&/:=>?\\|").contains(c);
}

bool StartsWeb(QStringView rest)
{
    return rest.startsWith(u"http://", Qt::CaseInsensitive) || rest.startsWith(u"https://", Qt::CaseInsensitive)
           || rest.startsWith(u"mailto:", Qt::CaseInsensitive);
}

bool StartsOutgoingLink(QStringView rest)
{
    return StartsWeb(rest) || rest.startsWith(u"ftp://", Qt::CaseInsensitive)
           || rest.startsWith(u"news://", Qt::CaseInsensitive);
}

bool MayStartWww(QStringView text, qsizetype i)
{
    return i == 0 || text[i - 1].isSpace() || QStringView(u",-:;").contains(text[i - 1]);
}

QString Anchor(const QString& href, QStringView shown)
{
    // The href is decoded first, so "&amp;" in the text becomes "&" in the link, and then escaped
    // once; the shown part is already HTML text and is copied as it is.
    return QStringLiteral("<a href=\"") + DecodeEntities(href).toHtmlEscaped() + QStringLiteral("\">")
           + shown.toString() + QStringLiteral("</a>");
}

class Linker {
public:
    explicit Linker(QStringView text) : text_(text) { out_.reserve(text.size()); }

    QString Run()
    {
        while (i_ < text_.size()) {
            const QStringView rest = text_.sliced(i_);
            const QChar before = i_ > 0 ? text_[i_ - 1] : QChar();
            const bool quoted = before == u'"' || before == u'=';
            if (!quoted && StartsWeb(rest))
                AddLink(QString());
            else if (rest.startsWith(u"www.", Qt::CaseInsensitive) && MayStartWww(text_, i_))
                AddLink(QStringLiteral("http://"));
            else if (text_[i_] == u'@')
                AddAddress();
            else
                out_ += text_[i_++];
        }
        return out_;
    }

    QString RunOutgoing()
    {
        while (i_ < text_.size()) {
            const QChar before = i_ > 0 ? text_[i_ - 1] : QChar();
            if (before != u'"' && before != u'=' && before != u'>' && StartsOutgoingLink(text_.sliced(i_)))
                AddLink(QString());
            else
                out_ += text_[i_++];
        }
        return out_;
    }

private:
    // The web link that starts here, to its end less trailing punctuation.
    void AddLink(const QString& prefix)
    {
        qsizetype end = i_;
        while (end < text_.size() && !EndsLink(text_.sliced(end)))
            ++end;
        while (end > i_ && IsTrailingPunctuation(text_[end - 1]))
            --end;
        const QStringView link = text_.sliced(i_, end - i_);
        out_ += Anchor(prefix + link.toString(), link);
        // Marks the end of the anchor, so AddAddress never takes anchor markup for a local part.
        plainStart_ = out_.size();
        i_ = end;
    }

    // An "@": the local part is already written, in the plain text since the last link.
    void AddAddress()
    {
        qsizetype localStart = out_.size();
        while (localStart > plainStart_ && IsAddressChar(out_[localStart - 1]))
            --localStart;
        // A local part that reaches back to the end of the last link is glued to that link and
        // refused, unless nothing was linked yet; otherwise a preceding "&", "/", ":", "=", ">",
        // "?", "\" or "|" marks it as part of a URL or of markup.
        const bool blocked = localStart == plainStart_ ? plainStart_ > 0 : BlocksAddress(out_[localStart - 1]);
        qsizetype domainEnd = i_ + 1;
        while (domainEnd < text_.size() && IsAddressChar(text_[domainEnd]))
            ++domainEnd;
        while (domainEnd > i_ + 1 && QStringView(u".-_").contains(text_[domainEnd - 1]))
            --domainEnd;
        const QString local = out_.sliced(localStart);
        const QStringView domain = text_.sliced(i_ + 1, domainEnd - i_ - 1);
        // A dot in the local part refuses the address, so the first dot must lie in the domain. On
        // refusal only the "@" is written, and the local part stays as plain text.
        if (blocked || local.isEmpty() || local.contains(u'.') || !domain.contains(u'.')) {
            out_ += text_[i_++];
            return;
        }
        const QString address = local + u'@' + domain.toString();
        // The local part was already copied, so it is cut from the output and written again inside
        // the anchor.
        out_.truncate(localStart);
        out_ += Anchor(QStringLiteral("kivmaddress:") + address, address);
        plainStart_ = out_.size();
        i_ = domainEnd;
    }

    // A view only: the text must outlive the Linker, which LinkifyText and LinkifyOutgoingHtml
    // ensure by running it within the call.
    QStringView text_;
    QString out_;
    qsizetype i_ = 0;
    qsizetype plainStart_ = 0;  // where the text written since the last link begins
};

}  // namespace

QString LinkifyText(QStringView text)
{
    return Linker(text).Run();
}

QString LinkifyOutgoingHtml(QStringView html)
{
    return Linker(html).RunOutgoing();
}

}  // namespace kiv
