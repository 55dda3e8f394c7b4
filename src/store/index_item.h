#pragma once

#include "app/date_time_text.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace kiv {

// One listed message of the open mailbox. Text fields hold at most 255 characters and
// never a control character, so an entry is always one index line.
struct IndexItem {
    QString subject;
    QString from;
    QString date;      // date-time text
    QString size;      // kilobytes: bytes / 1024 + 1
    QString to;
    QString priority;  // "High", "Normal" or "Low"
    bool hasAttachments = false;
    bool unread = false;
    int number = 0;
    bool tagged = false;
    int mark = 0;   // 0 to 8
    int icon = 2;   // 0 to 16
    qint64 offset = -1;
    qint64 length = -1;
    bool filteredOut = false;
    std::array<QString, 3> userColumns;
};

inline constexpr int kEncryptedIcon = 16;
inline constexpr int kMaxMark = 8;

// Icon of an entry: 16 when encrypted, otherwise read/unread and attachments, plus four
// for each step of replied, forwarded, bounced.
int GetIconIndex(bool unread, bool hasAttachments, const QString& statusLetters);

// Status letters for an icon: the read, replied, forwarded, bounced and encrypted letters
// of `oldLetters` are replaced by those the icon stands for.
QString ImageToStatus(int icon, const QString& oldLetters);

// Turns header values into index text. The default decodes encoded words in the charset
// they name and reads mail dates with the message library; tests may plug in their own.
struct HeaderDecoder {
    std::function<QString(const QByteArray&)> decodeText;
    std::function<std::optional<QDateTime>(const QByteArray&)> parseDate;

    static HeaderDecoder Default();
};

// What entries are built with: the date text in force, the user column header names and
// the decoder.
struct IndexFormat {
    DateTimeText dates;
    std::array<QString, 3> userColumns;
    HeaderDecoder decoder = HeaderDecoder::Default();

    int DateOrder() const { return static_cast<int>(dates.order()); }
};

// Builds the entry of a stored message from its header block (separator line first);
// nothing when its status letters hold "D". The number is left 0 for the caller.
std::optional<IndexItem> IndexItemFromHeader(const QByteArray& header, qint64 offset, qint64 length,
                                             bool hasAttachments, const IndexFormat& format);

// One index line, comma text of 17 fields.
QString IndexItemToString(const IndexItem& item);

// Reads one index line. With `dates`, `dateReadable` turns false when a non-empty date does
// not read as a date-time in that format.
IndexItem IndexItemFromString(const QString& line, const DateTimeText* dates, bool* dateReadable);

}  // namespace kiv
