#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <optional>

namespace kiv {

// Reading and appending messages of a mailbox file. Offsets and lengths are in bytes.

// Creates an empty mailbox file, readable by its owner only, when there is none; false when
// there is still none.
bool CreateEmptyMailboxFile(const QString& path);

// The number of separator lines in the file; 0 when it does not exist.
int FindLastIndex(const QString& path);

// Reads `length` bytes from `offset` (fewer at the end of the file); nothing when the file
// does not exist or the offset is not less than its size.
std::optional<QByteArray> ReadFileRange(const QString& path, qint64 offset, qint64 length);

// The bytes of message `number`, separator line included, found by scanning the file.
std::optional<QByteArray> ReadMessageByNumber(const QString& path, int number);

// The bytes of one message, separator line included: by byte range first when `length`
// is 0 or more, then by number. `rangeStale` turns true when the range did not hold a
// message, so the index is out of date.
std::optional<QByteArray> ReadMessageBytes(int number, qint64 offset, qint64 length, const QString& path,
                                           bool* rangeStale);

struct ExtractResult {
    bool ok = false;
    bool rangeStale = false;  // the byte range did not hold a message: the index is out of date
};

// Reads one message, separator line included, into lines. With a length of 0 or more the
// byte range is read first; when it fails or does not start with a separator line, or with
// a negative length, the message is found by its number.
ExtractResult ExtractLines(int number, qint64 offset, const QString& path, QByteArrayList& lines, qint64 length);

struct AppendResult {
    bool ok = false;
    qint64 offset = 0;  // where the message's separator line starts
    qint64 length = 0;
    QString error;
};

// Cuts off what an append that was interrupted (the process killed mid-write) left at the
// end of a file: before writing, an append notes the file's size beside it.
// True when there was such an append.
bool RecoverInterruptedAppend(const QString& path);

// Appends bytes to a file (a mailbox, an index, a deletion list), creating it owner-only
// when missing. A file whose last line lacks its line end gets one first. When a write fails
// the file is cut back to its former size at once; when the process dies mid-write, on the
// next append or open. So no partial message stays behind.
// With `keepNote` the note of the former size stays until FinishAppend, so that an append
// and the bookkeeping that follows it are undone together when the process dies between.
AppendResult AppendToFile(const QString& path, const QByteArray& bytes, bool keepNote = false);
void FinishAppend(const QString& path);

// The stored form of a message text: a separator line in front when the text does not
// start with one ("From " + sender address + " " + Date value), every later line that
// starts with "From " escaped with ">", CR LF line ends.
QByteArray BuildStoredText(const QByteArray& messageText);

}  // namespace kiv
