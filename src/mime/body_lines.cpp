/*
 * Holds body lines in one UTF-8 byte array where every line ends in "\n", together with a line
 * count. A one-entry cache records the offset of the line looked up last. Iterators and lineView
 * find a line's end by searching for the next "\n". Appending copies bytes and raises the count,
 * while lineView walks forward from the cache, so reading lines in order costs one pass.
 */
#include "mime/body_lines.h"

#include <cstring>

namespace kiv {

namespace {

qsizetype LineEndAt(const QByteArray& text, qsizetype offset)
{
    // Returns the position of the next "\n" at or after offset, or the text's size when there is
    // none.
    const void* found = std::memchr(text.constData() + offset, '\n', static_cast<size_t>(text.size() - offset));
    return found ? static_cast<const char*>(found) - text.constData() : text.size();
}

}  // namespace

QByteArrayView BodyLines::const_iterator::view() const
{
    return QByteArrayView(*text_).sliced(offset_, LineEndAt(*text_, offset_) - offset_);
}

BodyLines::const_iterator& BodyLines::const_iterator::operator++()
{
    // The offset is clamped so it never passes the end of the text.
    offset_ = qMin(LineEndAt(*text_, offset_) + 1, text_->size());
    return *this;
}

BodyLines::const_iterator BodyLines::const_iterator::operator++(int)
{
    const const_iterator before = *this;
    ++*this;
    return before;
}

BodyLines::BodyLines(std::initializer_list<QString> lines)
{
    for (const QString& line : lines)
        append(line);
}

BodyLines::BodyLines(const QStringList& lines)
{
    append(lines);
}

BodyLines BodyLines::FromText(QStringView text)
{
    return FromUtf8(text.toUtf8());
}

BodyLines BodyLines::FromUtf8(QByteArrayView utf8)
{
    BodyLines lines;
    lines.text_.reserve(utf8.size() + 1);
    lines.appendUtf8(utf8);
    return lines;
}

void BodyLines::clear()
{
    text_.clear();
    count_ = 0;
    cachedLine_ = 0;
    cachedOffset_ = 0;
}

void BodyLines::append(const BodyLines& other)
{
    // The cache needs no reset here, because appending leaves the offsets of earlier lines
    // unchanged.
    text_ += other.text_;
    count_ += other.count_;
}

void BodyLines::append(const QStringList& lines)
{
    for (const QString& line : lines)
        append(line);
}

void BodyLines::appendUtf8(QByteArrayView utf8)
{
    AppendLines(utf8, false);
}

void BodyLines::prepend(const QString& line)
{
    BodyLines joined{line};
    joined.append(*this);
    *this = std::move(joined);
}

void BodyLines::AppendText(QStringView text)
{
    AppendLines(text.toUtf8(), true);
}

// Copies the text line by line, each line ended by "\n". With `finalBreakAddsLine` the text
// is one line in the making: empty text, or text ending in a line break, adds an empty line.
void BodyLines::AppendLines(QByteArrayView utf8, bool finalBreakAddsLine)
{
    const char* p = utf8.data();
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        // Splits at CR, LF or CR LF. With finalBreakAddsLine set, "a\r\nb\rc\n" gives a, b, c and
        // an empty line; without it, the last empty line is not added.
        while (j < n && p[j] != '\r' && p[j] != '\n')
            ++j;
        text_.append(p + i, j - i);
        text_ += '\n';
        ++count_;
        // When the text does not end in a line break, the last piece is already a line and nothing
        // more is added.
        if (j == n)
            return;
        if (p[j] == '\r' && j + 1 < n && p[j + 1] == '\n')
            ++j;
        i = j + 1;
    }
    // Only empty text or a trailing break reaches this point. For empty input, true adds one empty
    // line and false adds nothing.
    if (finalBreakAddsLine) {
        text_ += '\n';
        ++count_;
    }
}

QByteArrayView BodyLines::lineView(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < count_);
    qsizetype offset = 0;
    if (i == count_ - 1) {
        // The last line is found by searching backwards from before the final "\n". For
        // "ab\ncd\n", lastIndexOf('\n', 4) gives 2, so the line starts at offset 3. Text shorter
        // than 2 bytes is a single empty line starting at 0.
        offset = text_.size() < 2 ? 0 : text_.lastIndexOf('\n', text_.size() - 2) + 1;
    } else {
        qsizetype line = 0;
        // The cache is used only for walking forward; asking for an earlier line restarts the walk
        // from the first line.
        if (i >= cachedLine_) {
            line = cachedLine_;
            offset = cachedOffset_;
        }
        for (; line < i; ++line)
            offset = LineEndAt(text_, offset) + 1;
        cachedLine_ = i;
        cachedOffset_ = offset;
    }
    return QByteArrayView(text_).sliced(offset, LineEndAt(text_, offset) - offset);
}

QString BodyLines::join(QStringView separator) const
{
    // Every line ends in "\n", so dropping the final byte yields the joined text in one decode.
    if (separator == u"\n")
        return QString::fromUtf8(QByteArrayView(text_).chopped(qMin<qsizetype>(1, text_.size())));
    QString joined;
    for (auto it = begin(); it != end(); ++it) {
        if (it != begin())
            joined += separator;
        joined += QString::fromUtf8(it.view());
    }
    return joined;
}

QStringList BodyLines::toStringList() const
{
    QStringList list;
    list.reserve(count_);
    for (const QString& line : *this)
        list.append(line);
    return list;
}

void BodyLines::AppendCrLfTo(QByteArray& out) const
{
    // Each line grows by one byte, since its "\n" becomes "\r\n".
    out.reserve(out.size() + text_.size() + count_);
    for (auto it = begin(); it != end(); ++it) {
        out += it.view();
        out += "\r\n";
    }
}

}  // namespace kiv
