#include "compose/quote_lines.h"

#include <algorithm>

namespace kiv {

namespace {

constexpr qsizetype kMaxRepeatedPrefix = 5;

bool IsBreakCharacter(QChar c)
{
    return c == u' ' || c == u'!' || c == u'*' || c == u'-';
}

// The text being wrapped: a short head (the quote text or the prefix carried over) before
// what is left of the line, so that no step copies the rest of a long line.
struct Pending {
    QString head;
    QStringView tail;

    qsizetype size() const { return head.size() + tail.size(); }
    QChar at(qsizetype i) const { return i < head.size() ? head.at(i) : tail.at(i - head.size()); }
    // The first `count` characters (at least the head).
    QString Left(qsizetype count) const { return head + tail.left(count - head.size()).toString(); }
};

class LineWrapper {
public:
    LineWrapper(const QString& quoteText, int width)
        : quote_(quoteText), repeatable_(quoteText.size() == 1), width_(width)
    {
    }

    void Wrap(const QString& line, QStringList& out) const
    {
        Pending current{quote_, line};
        for (;;) {
            const QString prefix = Prefix(current);
            const qsizetype width = std::max<qsizetype>(width_, prefix.size() + 1);
            if (current.size() <= width)
                break;
            const qsizetype cut = CutPosition(current, prefix.size(), width);
            out.append(current.Left(cut));
            current = {prefix, current.tail.sliced(cut - current.head.size())};
        }
        out.append(current.Left(current.size()));
    }

private:
    // What each continuation line begins with.
    QString Prefix(const Pending& current) const
    {
        if (!repeatable_)
            return quote_;
        const QChar mark = quote_.at(0);
        qsizetype run = 0;
        while (run < kMaxRepeatedPrefix && run < current.size() && current.at(run) == mark)
            ++run;
        return QString(std::max<qsizetype>(run, 1), mark);
    }

    // The number of characters that go on the output line: up to the last break character
    // within the width and after the prefix, or the width when there is none.
    static qsizetype CutPosition(const Pending& current, qsizetype prefixSize, qsizetype width)
    {
        for (qsizetype cut = width; cut > prefixSize; --cut) {
            if (IsBreakCharacter(current.at(cut - 1)))
                return cut;
        }
        return width;
    }

    QString quote_;
    bool repeatable_;
    int width_;
};

}  // namespace

QStringList QuoteLines(const QStringList& lines, const QString& quoteText, bool wrap, int width)
{
    const QString quote = quoteText.left(kMaxQuoteTextLength);
    QStringList out;
    out.reserve(lines.size());
    if (!wrap) {
        for (const QString& line : lines)
            out.append(quote + line);
        return out;
    }
    const LineWrapper wrapper(quote, width);
    for (const QString& line : lines)
        wrapper.Wrap(line, out);
    return out;
}

}  // namespace kiv
