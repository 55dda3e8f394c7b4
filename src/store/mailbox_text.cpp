/*
 * Implements the message-text helpers: walking lines of bytes in place, reading header fields with
 * folded lines joined, looking up and rewriting headers in split lines, parsing names and
 * addresses, and cleaning line ends. The byte and text forms of header lookup and change share one
 * template each, so QByteArrayList and QStringList follow the same rules; only the test for a line
 * that ends a header block differs. HeaderFieldReader reads one line ahead through LineCursor, so
 * a field ends when the line after it is not a continuation. The raw bytes of each field are
 * sliced from the block by the recorded line starts.
 */
#include "store/mailbox_text.h"

#include "common/text_file.h"
#include "store/mailbox_scanner.h"
#include "store/private_headers.h"

#include <algorithm>
#include <cstring>

namespace kiv {
namespace {

// The text strictly between two positions; empty unless at least one character lies there.
QString Between(const QString& value, qsizetype open, qsizetype close)
{
    // close < open + 2 also covers a missing close (-1) and a close before the open; for "<a>" the
    // positions 0 and 2 give "a".
    if (open < 0 || close < open + 2)
        return QString();
    return value.mid(open + 1, close - open - 1);
}

template <typename Text>
bool StartsWithNoCase(const Text& line, const Text& prefix)
{
    return line.size() >= prefix.size() && line.left(prefix.size()).toLower() == prefix.toLower();
}

template <typename Text>
bool IsContinuationLine(const Text& line)
{
    return !line.isEmpty() && (line.front() == ' ' || line.front() == '\t');
}

// The line that ends a header block, for lines of bytes and of text alike.
bool IsEndLine(const QByteArray& line)
{
    return IsHeaderEndLine(line);
}

bool IsEndLine(const QString& line)
{
    // Empty lines and lines of only blanks or control characters end a text header block.
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() <= u' '; });
}

template <typename Text, typename List>
Text HeaderValueOf(const Text& name, const List& lines)
{
    Text value;
    Text field;
    // Every matching field overwrites value, so the last match wins; take runs when a field is
    // complete, that is when a non-continuation line starts or the lines run out.
    auto take = [&] {
        if (StartsWithNoCase(field, name))
            value = field.mid(name.size()).trimmed();
    };
    for (const Text& line : lines) {
        // A continuation line with no field before it starts a field of its own; joined lines keep
        // their leading blank and get no separator.
        if (!field.isEmpty() && IsContinuationLine(line)) {
            field += line;
            continue;
        }
        take();
        field = line;
    }
    take();
    return value;
}

template <typename Text>
bool HasLineBreak(const Text& text)
{
    return text.contains('\r') || text.contains('\n');
}

template <typename Text, typename List>
qsizetype FirstNonBlank(const List& lines)
{
    qsizetype i = 0;
    // Skips leading lines that end a header block, such as empty lines before the separator line.
    while (i < lines.size() && IsEndLine(lines[i]))
        ++i;
    return i;
}

template <typename Text, typename List>
bool ChangeHeader(const Text& name, const Text& value, List& lines, QString* error)
{
    if (HasLineBreak(name) || HasLineBreak(value)) {
        if (error)
            *error = QStringLiteral("A header name or value may not hold a line break.");
        return false;
    }
    const qsizetype start = FirstNonBlank<Text>(lines);
    if (start == lines.size()) {
        if (error)
            *error = QStringLiteral("The message has no header lines.");
        return false;
    }
    Text line = name;
    line += ' ';
    line += value;
    bool replaced = false;
    qsizetype i = start;
    // The loop stops at the first end line, so i is that line's index or lines.size(); it runs at
    // least once because lines[start] is not an end line, which keeps i - 1 at or after start.
    for (; i < lines.size() && !IsEndLine(lines[i]); ++i) {
        // Every matching line is replaced, not just the first, so duplicates all get the new
        // value.
        if (StartsWithNoCase(lines[i], name)) {
            lines[i] = line;
            replaced = true;
        }
    }
    if (!replaced)
        lines.insert(i - 1, line);
    return true;
}

}  // namespace

QByteArray HeaderValue(const QByteArray& name, const QByteArrayList& lines)
{
    return HeaderValueOf(name, lines);
}

QString HeaderValue(const QString& name, const QStringList& lines)
{
    return HeaderValueOf(name, lines);
}

QByteArray HeaderValue(QByteArrayView name, QByteArrayView headerBlock)
{
    QByteArray value;
    // The name test folds ASCII case only; as in the list forms, the last matching field wins and
    // folded fields arrive joined.
    HeaderFieldReader fields(headerBlock);
    QByteArrayView field;
    while (fields.Next(&field)) {
        if (HasPrefixNoCase(field, name))
            value = field.sliced(name.size()).trimmed().toByteArray();
    }
    return value;
}

bool LineCursor::Next(QByteArrayView* line)
{
    // Once pos_ reaches the end no line follows, so bytes ending in a line end yield no empty last
    // line and empty bytes yield none.
    if (pos_ >= text_.size())
        return false;
    const char* start = text_.data() + pos_;
    const auto rest = static_cast<size_t>(text_.size() - pos_);
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', rest));
    const char* end = newline ? newline : start + rest;
    // One CR before the LF is dropped; with no LF, a CR at the very end of the bytes is dropped
    // too.
    const char* stop = end > start && end[-1] == '\r' ? end - 1 : end;
    *line = QByteArrayView(start, stop - start);
    pos_ = newline ? newline - text_.data() + 1 : text_.size();
    return true;
}

bool HeaderFieldReader::ReadLine()
{
    // The start is taken before reading, so after a failed read it is where reading stopped, which
    // Advance then uses as the end of the last field.
    lineStart_ = lines_.position();
    // The end line is read but not handed out; once hasLine_ is false Advance returns before
    // reading again.
    hasLine_ = lines_.Next(&line_) && !IsHeaderEndLine(line_);
    return hasLine_;
}

bool HeaderFieldReader::Advance(bool join)
{
    // The first call primes the read-ahead line; later calls find it in line_, left there by the
    // previous field's loop.
    if (!started_) {
        started_ = true;
        ReadLine();
    }
    if (!hasLine_)
        return false;
    fieldStart_ = lineStart_;
    const QByteArrayView first = line_;
    bool folded = false;
    // Reads until a line that is not a continuation; that line stays in line_ as the first line of
    // the next field.
    while (ReadLine() && IsContinuationLine(line_)) {
        // joined_ is filled only when a first continuation appears, so an unfolded field costs no
        // copy and first_ is handed out instead.
        if (join && !folded) {
            joined_.resize(0);  // keeps its capacity for the next folded field
            joined_ += first;
        }
        if (join)
            joined_ += line_;
        folded = true;
    }
    // lineStart_ now holds the start of the line after the field, so raw() covers the field's
    // lines with their line ends.
    fieldEnd_ = lineStart_;
    fieldFolded_ = folded;
    first_ = first;
    return true;
}

bool HeaderFieldReader::Next(QByteArrayView* field)
{
    if (!Advance(true))
        return false;
    *field = fieldFolded_ ? QByteArrayView(joined_) : first_;
    return true;
}

bool HeaderFieldReader::NextRaw(QByteArrayView* raw)
{
    // Without join no joined copy is built; the caller gets the raw slice.
    if (!Advance(false))
        return false;
    *raw = this->raw();
    return true;
}

std::optional<QByteArrayView> AttachmentLinePath(QByteArrayView line)
{
    const QByteArrayView prefix(kAttachmentLinePrefix.data(), static_cast<qsizetype>(kAttachmentLinePrefix.size()));
    if (!line.startsWith(prefix))
        return std::nullopt;
    qsizetype end = line.size();
    // Trailing white space is dropped, but never into the prefix.
    while (end > prefix.size() && IsAsciiSpace(line[end - 1]))
        --end;
    // At least one path byte plus the closing quote must follow the prefix; the quote is left out
    // of the result, so the prefix followed by a"  gives a.
    if (end < prefix.size() + 2 || line[end - 1] != '"')
        return std::nullopt;
    return line.sliced(prefix.size(), end - 1 - prefix.size());
}

bool ChangeSingleHeader(const QByteArray& name, const QByteArray& value, QByteArrayList& lines, QString* error)
{
    return ChangeHeader(name, value, lines, error);
}

bool ChangeSingleHeader(const QString& name, const QString& value, QStringList& lines, QString* error)
{
    return ChangeHeader(name, value, lines, error);
}

bool RemoveFirstHeader(const QByteArray& name, QByteArrayList& lines)
{
    // Only the header block is searched, from the first non-end line to the first end line, so a
    // body line starting with the name is never removed.
    for (qsizetype i = FirstNonBlank<QByteArray>(lines); i < lines.size() && !IsEndLine(lines[i]); ++i) {
        if (StartsWithNoCase(lines[i], name)) {
            lines.removeAt(i);
            return true;
        }
    }
    return false;
}

void ExtractHeaders(QByteArrayList& headers, QByteArrayList& lines)
{
    headers.clear();
    qsizetype end = FirstNonBlank<QByteArray>(lines);
    const qsizetype start = end;
    // As the mailbox scanner does, the first line that starts past its header limit is the last.
    qsizetype lineStart = 0;
    // lineStart is the offset of the last line taken, each line counted as its size plus 2 for CR
    // LF from the first non-blank line; the loop stops once that offset exceeds kMaxHeader, so the
    // first line starting past the limit is still included.
    for (qsizetype offset = 0; end < lines.size() && !IsEndLine(lines[end]) && lineStart <= MailboxScanner::kMaxHeader;
         ++end) {
        lineStart = offset;
        offset += lines[end].size() + 2;
    }
    // Leading end lines before start go into neither list; lines keeps the body from the line at
    // end.
    headers = lines.mid(start, end - start);
    lines = lines.mid(end);
}

void StripMsgTop(QByteArrayList& lines)
{
    // size() > 1 keeps one line even when every line is empty.
    while (lines.size() > 1 && lines.front().isEmpty())
        lines.removeFirst();
}

void StripMsgBottom(QByteArrayList& lines)
{
    // An empty list ends the loop at once; lines that are all empty or "." leave an empty list.
    while (!lines.isEmpty() && (lines.back().isEmpty() || lines.back() == "."))
        lines.removeLast();
}

QString TrimSpecial(const QString& value)
{
    QString result = value;
    // A leading quote is removed together with the next quote wherever it lies, so "\"A\" B"
    // becomes "A B".
    if (result.startsWith(u'"')) {
        result.remove(0, 1);
        const qsizetype next = result.indexOf(u'"');
        if (next >= 0)
            result.remove(next, 1);
    }
    if (result.isEmpty())
        return result;
    const qsizetype last = result.size() - 1;
    // Only the first comma or semicolon is checked against the end, so "a," becomes "a" while
    // "a,b," is kept as it is.
    if (result.indexOf(u',') == last || result.indexOf(u';') == last)
        result.chop(1);
    return result;
}

QString ExtractAddress(const QString& value)
{
    if (value.isEmpty())
        return value;
    QString result = value;
    const qsizetype open = result.indexOf(u'(');
    const qsizetype close = result.indexOf(u')');
    // Only the first parenthesised part is removed, and only when its ')' comes after its '('.
    if (open >= 0 && close > open)
        result.remove(open, close - open + 1);
    // The steps run in order, comment, quoted part, then brackets: "\"N\" <U@H>" loses "\"N\"",
    // then yields "U@H", returned as "u@h".
    if (result.contains(u'"'))
        result = StripQuoted(result);
    if (result.contains(u'<'))
        result = ExtractBracketed(result);
    return result.trimmed().toLower();
}

QString ExtractName(const QString& value)
{
    if (value.isEmpty())
        return value;
    // An address with no angle brackets carries no name, so the result is empty.
    if (value.contains(u'@') && !value.contains(u'<'))
        return QString();
    // Quotes take precedence over brackets: the name is what lies between the first and last
    // quote; without quotes the bracketed part is cut out and the rest kept.
    const QString name = value.contains(u'"') ? ExtractQuoted(value) : StripBracketed(value);
    return name.trimmed();
}

QString StripQuoted(const QString& value)
{
    const qsizetype first = value.indexOf(u'"');
    if (first < 0)
        return value;
    QString result = value;
    const qsizetype next = result.indexOf(u'"', first + 1);
    // An unmatched quote is removed alone; a matched pair is removed with everything between.
    if (next < 0)
        result.remove(first, 1);
    else
        result.remove(first, next - first + 1);
    return result;
}

QString StripBracketed(const QString& value)
{
    const qsizetype open = value.indexOf(u'<');
    if (open < 0)
        return value;
    const qsizetype close = value.indexOf(u'>', open);
    QString result = value;
    // An unclosed '<' removes everything from it to the end; the '>' is searched for only from the
    // '<' on.
    result.remove(open, close < 0 ? result.size() - open : close - open + 1);
    return result;
}

QString ExtractBracketed(const QString& value)
{
    // The first '>' anywhere is used, so one that comes before the '<' gives an empty result
    // through Between.
    return Between(value, value.indexOf(u'<'), value.indexOf(u'>'));
}

QString ExtractQuoted(const QString& value)
{
    // Between the first and last quote, so inner quotes stay in the result; a lone quote gives an
    // empty result.
    return Between(value, value.indexOf(u'"'), value.lastIndexOf(u'"'));
}

namespace {

bool IsLineBreaking(QChar c)
{
    const char16_t u = c.unicode();
    // C0 controls, DEL and the C1 range, plus the Unicode line and paragraph separators.
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == QChar::LineSeparator || u == QChar::ParagraphSeparator;
}

}  // namespace

QString SingleLineText(QString text)
{
    // Returning early leaves the string untouched; the non-const loop below makes Qt detach a
    // shared string into its own copy.
    if (std::none_of(text.cbegin(), text.cend(), IsLineBreaking))
        return text;
    for (QChar& c : text) {
        if (IsLineBreaking(c))
            c = u' ';
    }
    return text;
}

QByteArray SingleLineBytes(QByteArray value)
{
    // Each CR and each LF becomes its own blank, so CR LF turns into two blanks.
    return value.replace('\r', ' ').replace('\n', ' ');
}

bool HasPrefixNoCase(QByteArrayView line, QByteArrayView prefix)
{
    // qstrnicmp gets explicit lengths, so the views need no terminating zero.
    return line.size() >= prefix.size() && qstrnicmp(line.data(), prefix.size(), prefix.data(), prefix.size()) == 0;
}

bool IsSeparatorLine(const QByteArray& line)
{
    // Case-sensitive and the blank is required: "From:" and "from " are not separators.
    return line.startsWith("From ");
}

QByteArrayList SplitMessageLines(const QByteArray& bytes)
{
    QByteArrayList lines = bytes.split('\n');
    // split leaves an empty last element after a final LF; dropping it keeps that line end from
    // adding a line.
    if (!bytes.isEmpty() && bytes.endsWith('\n'))
        lines.removeLast();
    // Empty bytes split into one empty element; clearing gives no lines at all.
    if (bytes.isEmpty())
        lines.clear();
    for (QByteArray& line : lines) {
        // Only a CR directly before the LF goes; CRs elsewhere in a line stay.
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

}  // namespace kiv
