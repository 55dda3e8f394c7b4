#pragma once

#include "common/date_time_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kiv {

// The text columns of an index entry, in the order they are kept.
enum class IndexText : quint8 { Subject, From, Date, Size, To, Priority, User1, User2, User3 };
inline constexpr size_t kIndexTextCount = 9;

// Where the texts of an entry lie in its piece of UTF-8, which holds them back to back in the
// order of IndexText: text i ends at ends[i] and starts where text i - 1 ends (the first at 0).
using TextEnds = std::array<quint16, kIndexTextCount>;

// One listed message of the open mailbox. Text fields hold at most 255 characters and
// never a control character, so an entry is always one index line. The texts are kept as
// UTF-8 in one piece of a shared block (see TextArena) and become QStrings only when asked
// for: a mailbox of a million messages stays small and loads fast. The members are in an
// order that leaves no gaps: an entry takes 64 bytes.
class IndexItem {
public:
    qint64 offset = -1;
    qint64 length = -1;

    QString text(IndexText which) const;
    // The same text as it is kept: UTF-8, valid as long as the entry is.
    QByteArrayView textUtf8(IndexText which) const { return TextBytes(which); }
    // Stores the texts, in the order of IndexText, as index fields: cut to 255 characters,
    // control characters blanked.
    void SetTexts(const std::array<QString, kIndexTextCount>& values);

    QString subject() const { return text(IndexText::Subject); }
    QString from() const { return text(IndexText::From); }
    QString date() const { return text(IndexText::Date); }       // date-time text
    QString size() const { return text(IndexText::Size); }       // kilobytes: bytes / 1024 + 1
    QString to() const { return text(IndexText::To); }
    QString priority() const { return text(IndexText::Priority); }  // "High", "Normal" or "Low"
    QString userColumn(int column) const { return text(UserText(column)); }  // column 0 to 2

    static IndexText UserText(int column) { return static_cast<IndexText>(static_cast<int>(IndexText::User1) + column); }

    // Takes the texts as index fields, back to back in a piece of UTF-8 that ends at `ends`.
    void SetTextBlock(std::shared_ptr<const char> block, const TextEnds& ends);

private:
    QByteArrayView TextBytes(IndexText which) const;

    std::shared_ptr<const char> texts_;  // often shares a larger block with other entries

public:
    int number = 0;
    quint8 mark = 0;  // 0 to 8
    quint8 icon = 2;  // 0 to 16
    bool hasAttachments = false;
    bool unread = false;
    bool tagged = false;
    bool filteredOut = false;

private:
    TextEnds ends_{};
};

// A marking read from its text: 0 to 8, and 0 for anything else.
int MarkFromText(const QByteArray& text);

// A text made fit for an index field: at most 255 characters, no control characters.
QString IndexFieldText(const QString& text);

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

// Builds the entry of a stored message from its header block (separator line first), its
// folded fields joined; nothing when its status letters hold "D". The number is left 0 for
// the caller.
std::optional<IndexItem> IndexItemFromHeader(QByteArrayView header, qint64 offset, qint64 length,
                                             bool hasAttachments, const IndexFormat& format);

}  // namespace kiv
