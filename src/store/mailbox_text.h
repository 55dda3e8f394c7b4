#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace kiv {

// Helpers on the text of stored messages: message lines (separator line, header lines, an
// empty line, body lines) and header values. The raw forms work on bytes, as they lie in
// the mailbox file; the same rules apply to decoded text.

// Walks the lines of bytes in memory as SplitMessageLines splits them, each without its line
// end (LF or CR LF; a CR that ends the bytes goes too); a final line end adds no empty line.
// The lines are views into the bytes.
class LineCursor {
public:
    explicit LineCursor(QByteArrayView text) : text_(text) {}

    bool Next(QByteArrayView* line);
    qsizetype position() const { return pos_; }  // where the next line starts

private:
    QByteArrayView text_;
    qsizetype pos_ = 0;
};

// Walks the fields of a header block with their continuation lines joined: a line that
// begins with a blank or a tab continues the field before it. Stops at the first line that
// ends a header block (IsHeaderEndLine) or at the end of the bytes.
class HeaderFieldReader {
public:
    explicit HeaderFieldReader(QByteArrayView block) : block_(block), lines_(block) {}

    // The next field without its line ends, valid until the next call.
    bool Next(QByteArrayView* field);
    // The next field as it stands (see raw()), its continuation lines not joined: for
    // readers that only test its name and look for bytes in it.
    bool NextRaw(QByteArrayView* raw);
    // The bytes of the field last read as they stand, line ends included.
    QByteArrayView raw() const { return block_.sliced(fieldStart_, fieldEnd_ - fieldStart_); }
    // Where the bytes after the fields read so far begin.
    qsizetype position() const { return fieldEnd_; }

private:
    bool ReadLine();
    bool Advance(bool join);

    QByteArrayView block_;
    LineCursor lines_;
    QByteArrayView line_;  // read ahead: the first line of the next field
    qsizetype lineStart_ = 0;
    bool hasLine_ = false;
    bool started_ = false;
    qsizetype fieldStart_ = 0;
    qsizetype fieldEnd_ = 0;
    QByteArrayView first_;  // the first line of the field last read
    bool fieldFolded_ = false;
    QByteArray joined_;  // a folded field, joined
};

// Value of header `name` (e.g. "Subject:") in header lines: the text after the name,
// trimmed, from the last field that starts with the name (case-insensitive), its
// continuation lines joined. Empty when no field matches.
QByteArray HeaderValue(const QByteArray& name, const QByteArrayList& lines);
QString HeaderValue(const QString& name, const QStringList& lines);
// The same in a header block as it lies in the bytes (see HeaderFieldReader).
QByteArray HeaderValue(QByteArrayView name, QByteArrayView headerBlock);

// The path of a converted-attachment line: a line that begins at its first byte with
// "Attachment Converted: \"" and, after trailing white space, ends with the double quote
// that closes a non-empty path. Nothing for any other line: a sender's text with a blank
// in front, or with more after the closing quote, is not one.
std::optional<QByteArrayView> AttachmentLinePath(QByteArrayView line);

// White space as the trimming of byte strings knows it.
inline bool IsAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Sets header `name` in the header block of message lines: every line of the block that
// starts with the name becomes name + " " + value; when none does, that line goes in front
// of the block's last line. Refuses (false, with a reason) a name or value holding CR or
// LF, and lines without a header block.
bool ChangeSingleHeader(const QByteArray& name, const QByteArray& value, QByteArrayList& lines,
                        QString* error = nullptr);
bool ChangeSingleHeader(const QString& name, const QString& value, QStringList& lines,
                        QString* error = nullptr);

// Removes the first header line of the block that starts with `name`; true when one was.
bool RemoveFirstHeader(const QByteArray& name, QByteArrayList& lines);

// Moves the header block (after leading empty lines, up to the first line that ends a header
// block, see IsHeaderEndLine) from `lines` into `headers`; `lines` keeps the body, starting
// with that line. A block that grows past the mailbox scanner's limit ends where the scanner
// ends it (see MailboxScanner::HeaderSize), line ends counted as CR LF. Decoding
// the body into text belongs to the message library.
void ExtractHeaders(QByteArrayList& headers, QByteArrayList& lines);

// Removes leading empty lines, keeping at least one line.
void StripMsgTop(QByteArrayList& lines);
// Removes trailing lines that are empty or a single ".".
void StripMsgBottom(QByteArrayList& lines);

// Header value helpers for names and addresses.
QString TrimSpecial(const QString& value);
QString ExtractAddress(const QString& value);
QString ExtractName(const QString& value);
QString StripQuoted(const QString& value);
QString StripBracketed(const QString& value);
QString ExtractBracketed(const QString& value);
QString ExtractQuoted(const QString& value);

// Text that goes into one field of a one-line record: every control character (line ends
// included) becomes a blank.
QString SingleLineText(QString text);

// A value copied into a header line that the program writes: CR and LF become blanks.
QByteArray SingleLineBytes(QByteArray value);

// True when the line begins with the prefix, compared without regard to ASCII case.
bool HasPrefixNoCase(QByteArrayView line, QByteArrayView prefix);

// True when the line is a separator line: its first five characters are exactly "From ".
bool IsSeparatorLine(const QByteArray& line);

// Splits bytes into lines at LF, dropping a CR before it; a final line end adds no line.
QByteArrayList SplitMessageLines(const QByteArray& bytes);

}  // namespace kiv
