/*
 * Rewrites message HTML into a reduced form in one left-to-right scan: text between tags is copied
 * or passed through the caller's filter, comments and declarations are dropped, and each tag is
 * reread by TagReader into a lower-case name plus the attributes it keeps. Elements such as script
 * are dropped with their content and tags such as form alone. Event attributes, and link
 * attributes whose scheme IsAllowedContentLink refuses, are left out. LinkScheme reads the scheme
 * after decoding entities and removing blanks, control and format characters.
 */
#include "view/html_sanitizer.h"

#include "view/decode_entities.h"

#include <QSet>

namespace kiv {

namespace {

// Elements dropped together with everything up to their closing tag.
const QSet<QString>& ElementsDroppedWithContent()
{
    static const QSet<QString> names{"script", "iframe", "object", "embed", "applet", "frame",
                                     "frameset", "noembed", "template", "svg", "math"};
    return names;
}

// Tags dropped alone; their text content stays.
const QSet<QString>& TagsDropped()
{
    static const QSet<QString> names{"form", "input", "button", "select", "option", "optgroup", "textarea",
                                     "isindex", "keygen", "meta", "link", "base", "html", "head"};
    return names;
}

// Attributes that hold a link or a resource address.
const QSet<QString>& LinkAttributes()
{
    static const QSet<QString> names{"href", "src", "background", "lowsrc", "dynsrc", "action", "formaction",
                                     "cite", "longdesc", "usemap", "poster", "data", "codebase", "xlink:href"};
    return names;
}

// ':' lets names such as "xlink:href" be read whole.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Values are always written back in double quotes, so a double quote, "<" and ">" inside become
// entities; "&" stays as it is, so entities already in the value survive.
QString EscapeAttributeValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'"')
            out += QStringLiteral("&quot;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

struct Tag {
    QString name;  // lower case
    bool closing = false;
    bool selfClosing = false;
    QString attributes;  // the attributes kept, each with a leading blank
    qsizetype end = -1;  // just after its ">", -1 when the text ends inside it
};

class TagReader {
public:
    // Reading starts just past the "<" at `at`.
    TagReader(QStringView text, qsizetype at) : text_(text), i_(at + 1) {}

    Tag Read()
    {
        Tag tag;
        if (Peek() == u'/') {
            tag.closing = true;
            ++i_;
        }
        tag.name = ReadName().toString().toLower();
        while (i_ < text_.size()) {
            const QChar c = text_[i_];
            if (c == u'>') {
                tag.end = i_ + 1;
                return tag;
            }
            // Slashes, blanks and any other non-name character between attributes are skipped;
            // only a "/" right before ">" makes the tag self-closing, so "<br />" is self-closing
            // but "<br/ >" is not.
            if (c == u'/' || IsSpace(c) || !IsNameChar(c)) {
                tag.selfClosing = c == u'/';
                ++i_;
                continue;
            }
            tag.selfClosing = false;
            ReadAttribute(tag);
        }
        // Reaching the end of text with no ">" leaves end at -1.
        return tag;
    }

private:
    QChar Peek() const { return i_ < text_.size() ? text_[i_] : QChar(); }

    QStringView ReadName()
    {
        const qsizetype start = i_;
        while (i_ < text_.size() && IsNameChar(text_[i_]))
            ++i_;
        return text_.sliced(start, i_ - start);
    }

    void SkipSpace()
    {
        while (i_ < text_.size() && IsSpace(text_[i_]))
            ++i_;
    }

    QStringView ReadValue()
    {
        // A quoted value runs to the same quote or to the end of text; an unquoted one stops at a
        // blank or ">".
        const QChar quote = Peek();
        if (quote == u'"' || quote == u'\'') {
            const qsizetype start = ++i_;
            const qsizetype close = text_.indexOf(quote, start);
            i_ = close < 0 ? text_.size() : close + 1;
            return text_.sliced(start, (close < 0 ? text_.size() : close) - start);
        }
        const qsizetype start = i_;
        while (i_ < text_.size() && !IsSpace(text_[i_]) && text_[i_] != u'>')
            ++i_;
        return text_.sliced(start, i_ - start);
    }

    void ReadAttribute(Tag& tag)
    {
        // An attribute with no "=" is kept bare, e.g. "checked".
        const QString name = ReadName().toString().toLower();
        SkipSpace();
        bool hasValue = false;
        QStringView value;
        if (Peek() == u'=') {
            ++i_;
            SkipSpace();
            value = ReadValue();
            hasValue = true;
        }
        // Every attribute whose name starts with "on" is dropped, and so is a link attribute whose
        // scheme is refused; an empty value has no scheme and passes.
        if (name.startsWith(u"on") || (LinkAttributes().contains(name) && !IsAllowedContentLink(value)))
            return;
        tag.attributes += u' ' + name;
        if (hasValue)
            tag.attributes += QStringLiteral("=\"") + EscapeAttributeValue(value) + u'"';
    }

    QStringView text_;
    qsizetype i_;
};

class Sanitizer {
public:
    // textFilter_ is a reference, so the filter must outlive the Sanitizer; SanitizeHtml keeps
    // both within one call.
    Sanitizer(QStringView html, const std::function<QString(QStringView)>& textFilter)
        : html_(html), textFilter_(textFilter)
    {
        // Room for an eighth more than the input, for the escapes and quotes that are added.
        out_.reserve(html.size() + html.size() / 8);
    }

    QString Run()
    {
        qsizetype pos = 0;
        while (pos < html_.size()) {
            const qsizetype open = html_.indexOf(u'<', pos);
            AddText(html_.sliced(pos, (open < 0 ? html_.size() : open) - pos));
            if (open < 0)
                break;
            pos = AtTagOpen(open);
        }
        return out_;
    }

private:
    void AddText(QStringView text)
    {
        if (text.isEmpty())
            return;
        // The filter is skipped inside links and inside style or title, so it never runs on link
        // text or raw text.
        if (textFilter_ && anchorDepth_ == 0 && !inRawText_)
            out_ += textFilter_(text);
        else
            out_ += text;
    }

    // Handles what begins at a "<"; returns where reading goes on.
    qsizetype AtTagOpen(qsizetype open)
    {
        const QStringView rest = html_.sliced(open);
        // An unclosed comment drops the rest of the text.
        if (rest.startsWith(u"<!--")) {
            const qsizetype close = html_.indexOf(u"-->", open + 4);
            return close < 0 ? html_.size() : close + 3;
        }
        const QChar next = rest.size() > 1 ? rest[1] : QChar();
        // Declarations such as "<!DOCTYPE" and "<?" are dropped up to the next ">".
        if (next == u'!' || next == u'?') {
            const qsizetype close = html_.indexOf(u'>', open);
            return close < 0 ? html_.size() : close + 1;
        }
        // A "<" that starts no tag, as in "a < b", is written as "&lt;".
        const bool opensTag = next.isLetter() || (next == u'/' && rest.size() > 2 && rest[2].isLetter());
        if (!opensTag) {
            out_ += QStringLiteral("&lt;");
            return open + 1;
        }
        const Tag tag = TagReader(html_, open).Read();
        // A tag cut off by the end of text drops everything from its "<" on.
        if (tag.end < 0)
            return html_.size();
        // A self-closing dropped element skips only its own tag; otherwise everything up to its
        // closing tag goes.
        if (!tag.closing && ElementsDroppedWithContent().contains(tag.name))
            return tag.selfClosing ? tag.end : SkipElement(tag.name, tag.end);
        // Closing tags of dropped elements and "</body>" are not written.
        if (!ElementsDroppedWithContent().contains(tag.name) && !TagsDropped().contains(tag.name)
            && !(tag.closing && tag.name == u"body"))
            AddTag(tag);
        return tag.end;
    }

    qsizetype SkipElement(const QString& name, qsizetype from)
    {
        const QString closing = QStringLiteral("</") + name;
        qsizetype at = from;
        // The closing name must end there, so "</scriptx" does not end a script; with no closing
        // tag, the rest of the text is dropped.
        while ((at = html_.indexOf(closing, at, Qt::CaseInsensitive)) >= 0) {
            const qsizetype after = at + closing.size();
            if (after >= html_.size() || !IsNameChar(html_[after])) {
                const qsizetype close = html_.indexOf(u'>', after);
                return close < 0 ? html_.size() : close + 1;
            }
            at = after;
        }
        return html_.size();
    }

    void AddTag(const Tag& tag)
    {
        // anchorDepth_ counts open links and stays at zero on a stray "</a>".
        if (tag.name == u"a" && !tag.selfClosing)
            anchorDepth_ = tag.closing ? std::max(0, anchorDepth_ - 1) : anchorDepth_ + 1;
        // Raw text does not nest: any closing style or title tag ends it.
        if (tag.name == u"style" || tag.name == u"title")
            inRawText_ = !tag.closing;
        out_ += tag.closing ? QStringLiteral("</") : QStringLiteral("<");
        out_ += tag.name;
        if (!tag.closing)
            out_ += tag.attributes;
        out_ += tag.selfClosing && !tag.closing ? QStringLiteral(" />") : QStringLiteral(">");
    }

    QStringView html_;
    const std::function<QString(QStringView)>& textFilter_;
    QString out_;
    int anchorDepth_ = 0;
    bool inRawText_ = false;  // in a style sheet or the title, where links mean nothing
};

}  // namespace

QString LinkScheme(QStringView value)
{
    QString compact;
    for (QChar c : DecodeEntities(value)) {
        // Characters up to the blank, DEL and format characters are removed before the scheme is
        // read, e.g. "java&#9;script:" and " JavaScript:" both give "javascript".
        if (c.unicode() > u' ' && c.unicode() != 0x7F && c.category() != QChar::Other_Format)
            compact += c.toLower();
    }
    for (qsizetype i = 0; i < compact.size(); ++i) {
        const QChar c = compact[i];
        if (c == u':')
            return compact.first(i);
        // Any character other than letters, digits, "+", "-" and "." before the colon means no
        // scheme, so "a/b:c" gives an empty scheme.
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))
            return {};
    }
    return {};
}

bool IsAllowedContentLink(QStringView value)
{
    const QString scheme = LinkScheme(value);
    // Every scheme starting with "kivm" is refused, so message content cannot carry the program's
    // own link schemes; links with an empty scheme pass.
    return !(scheme.startsWith(u"kivm") || scheme == u"javascript" || scheme == u"vbscript"
             || scheme == u"livescript" || scheme == u"data");
}

QString SanitizeHtml(QStringView html, const std::function<QString(QStringView)>& textFilter)
{
    return Sanitizer(html, textFilter).Run();
}

}  // namespace kiv
