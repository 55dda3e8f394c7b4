#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <iterator>

namespace kiv {

// The lines of a message text, kept as one UTF-8 string with a "\n" after every line, so a
// body of millions of short lines costs its bytes and nothing per line. The names follow
// QStringList. A line break inside appended text (CR LF, LF or a lone CR) starts a new
// line, so no line ever holds a line break. Lines are found by scanning: reading them in
// order (iteration, or at() with rising indexes) is linear.
class BodyLines {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QString;

        const_iterator() = default;
        QString operator*() const { return QString::fromUtf8(view()); }
        // The line as UTF-8, without its "\n".
        QByteArrayView view() const;
        const_iterator& operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator& other) const { return offset_ == other.offset_; }
        bool operator!=(const const_iterator& other) const { return offset_ != other.offset_; }

    private:
        friend class BodyLines;
        const_iterator(const QByteArray* text, qsizetype offset) : text_(text), offset_(offset) {}
        const QByteArray* text_ = nullptr;
        qsizetype offset_ = 0;
    };
    using iterator = const_iterator;
    using value_type = QString;

    BodyLines() = default;
    BodyLines(std::initializer_list<QString> lines);
    BodyLines(const QStringList& lines);  // NOLINT: list-valued callers assign lists

    // Text split at CR LF, LF or a lone CR; a final line end adds no empty line.
    static BodyLines FromText(QStringView text);
    static BodyLines FromUtf8(QByteArrayView utf8);

    qsizetype size() const { return count_; }
    qsizetype count() const { return count_; }
    qsizetype length() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    void clear();
    void reserve(qsizetype bytes) { text_.reserve(bytes); }

    void append(const QString& line) { AppendText(QStringView(line)); }
    void append(QStringView line) { AppendText(line); }
    void append(const BodyLines& other);
    void append(const QStringList& lines);
    // Appends UTF-8 text split into lines as FromUtf8 does.
    void appendUtf8(QByteArrayView utf8);
    BodyLines& operator+=(const QString& line) { append(line); return *this; }
    BodyLines& operator+=(const QStringList& lines) { append(lines); return *this; }
    BodyLines& operator+=(const BodyLines& other) { append(other); return *this; }
    BodyLines& operator<<(const QString& line) { append(line); return *this; }
    void prepend(const QString& line);

    QString at(qsizetype i) const { return QString::fromUtf8(lineView(i)); }
    QString operator[](qsizetype i) const { return at(i); }
    QString value(qsizetype i) const { return i >= 0 && i < count_ ? at(i) : QString(); }
    QString first() const { return at(0); }
    QString front() const { return at(0); }
    QString last() const { return at(count_ - 1); }
    QString back() const { return at(count_ - 1); }
    // Line i as UTF-8, without its "\n".
    QByteArrayView lineView(qsizetype i) const;

    QString join(QStringView separator) const;
    QString join(QChar separator) const { return join(QStringView(&separator, 1)); }
    QStringList toStringList() const;

    // Every line followed by "\n"; empty when there are no lines.
    const QByteArray& utf8() const { return text_; }
    // Appends every line followed by CR LF.
    void AppendCrLfTo(QByteArray& out) const;

    const_iterator begin() const { return {&text_, 0}; }
    const_iterator end() const { return {&text_, text_.size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    bool operator==(const BodyLines& other) const { return count_ == other.count_ && text_ == other.text_; }
    bool operator!=(const BodyLines& other) const { return !(*this == other); }
    friend bool operator==(const BodyLines& lines, const QStringList& list) { return lines == BodyLines(list); }
    friend bool operator!=(const BodyLines& lines, const QStringList& list) { return !(lines == list); }

private:
    void AppendText(QStringView text);
    void AppendLines(QByteArrayView utf8, bool finalBreakAddsLine);

    QByteArray text_;
    qsizetype count_ = 0;
    // Where the last line looked up begins, so that reading in order does not rescan.
    mutable qsizetype cachedLine_ = 0;
    mutable qsizetype cachedOffset_ = 0;
};

}  // namespace kiv
