#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kiv {

// Helpers on the text of stored messages: message lines (separator line, header lines, an
// empty line, body lines) and header values. The raw forms work on bytes, as they lie in
// the mailbox file; the same rules apply to decoded text.

// Value of header `name` (e.g. "Subject:") in header lines: the text after the name,
// trimmed, from the last line that starts with the name (case-insensitive). Continuation
// lines are not joined. Empty when no line matches.
QByteArray HeaderValue(const QByteArray& name, const QByteArrayList& lines);
QString HeaderValue(const QString& name, const QStringList& lines);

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

// Moves the header block (after leading blank lines, up to the first blank line) from
// `lines` into `headers`; `lines` keeps the body, starting with that blank line. Decoding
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
