/*
 * Turns a stored message's header block into an IndexItem and keeps that item's texts compactly.
 * IndexItemFromHeader runs each header field through HeaderFields and drops messages marked
 * deleted. It takes unread, mark and icon from the status and X-Mark values and passes the decoded
 * texts to SetTexts. SetTexts fits each text with IndexFieldText and packs all nine back to back
 * into one UTF-8 block, with their end offsets. GetIconIndex and ImageToStatus map between status
 * letters and icon numbers, and HeaderDecoder::Default supplies the text and date decoding.
 */
#include "store/index_item.h"

#include "common/comma_text.h"
#include "common/text_file.h"
#include "mime/header_routines.h"
#include "store/mailbox_text.h"
#include "store/private_headers.h"
#include "store/text_arena.h"

#include <QTimeZone>

namespace kiv {
namespace {

constexpr qsizetype kMaxField = 255;

QString PriorityFrom(const QByteArray& value)
{
    // Only the first character counts: "1" and "2" give High, "4" and "5" give Low, and "3",
    // anything else or an empty value gives Normal.
    const char first = value.isEmpty() ? '\0' : value.front();
    if (first == '1' || first == '2')
        return QStringLiteral("High");
    if (first == '4' || first == '5')
        return QStringLiteral("Low");
    return QStringLiteral("Normal");
}

QString ColumnName(const QString& name)
{
    // Makes a configured column header comparable with field lines: " X-Account " becomes
    // "x-account:". An existing colon is kept, and an empty name stays empty.
    QString result = name.trimmed();
    if (!result.isEmpty() && !result.endsWith(u':'))
        result += u':';
    return result.toLower();
}

QByteArray ValueAfter(QByteArrayView field, qsizetype nameSize)
{
    return field.sliced(nameSize).trimmed().toByteArray();
}

// The header values index building looks at; a later field overrides an earlier one.
struct HeaderFields {
    // These hold the raw bytes after the field name, trimmed, and are decoded only when the item
    // is built.
    QByteArray status, from, subject, to, priority, mark, date;
    // Once a To field is seen, a later X-Real-To no longer replaces it, while a later To still
    // replaces an earlier X-Real-To.
    bool sawTo = false;
    std::array<QByteArray, 3> user;

    // Every line is tested against every name, so a repeated field leaves its last value. The
    // colon is part of each name, so "to:" does not match a "To-Do:" line.
    void Take(QByteArrayView line, const std::array<QByteArray, 3>& userNames)
    {
        struct Field {
            const char* name;
            QByteArray* target;
        };
        const Field fields[] = {{"status:", &status}, {"from:", &from}, {"subject:", &subject},
                                {"x-priority:", &priority}, {"x-mark:", &mark}, {"date:", &date}};
        for (const Field& field : fields) {
            const QByteArrayView name(field.name);
            if (HasPrefixNoCase(line, name))
                *field.target = ValueAfter(line, name.size());
        }
        if (HasPrefixNoCase(line, "to:")) {
            to = ValueAfter(line, 3);
            sawTo = true;
        } else if (!sawTo && HasPrefixNoCase(line, "x-real-to:")) {
            to = ValueAfter(line, 10);
        }
        for (size_t i = 0; i < userNames.size(); ++i) {
            // An empty name is skipped, because an empty prefix would match every line.
            if (!userNames[i].isEmpty() && HasPrefixNoCase(line, userNames[i]))
                user[i] = ValueAfter(line, userNames[i].size());
        }
    }
};

}  // namespace

QString IndexFieldText(const QString& text)
{
    // The text is cut to its first 255 UTF-16 units before SingleLineText deals with control
    // characters.
    return SingleLineText(text.left(kMaxField));
}

int MarkFromText(const QByteArray& text)
{
    bool ok = false;
    const int mark = text.trimmed().toInt(&ok);
    // Whitespace is trimmed first: " 3 " gives 3, while "9", "-1" or "x" give 0.
    return ok && mark >= 0 && mark <= kMaxMark ? mark : 0;
}

// The size is checked only where pointers take eight bytes.
static_assert(sizeof(void*) != 8 || sizeof(IndexItem) == 64, "an entry takes 64 bytes");

QByteArrayView IndexItem::TextBytes(IndexText which) const
{
    const auto i = static_cast<size_t>(which);
    // Text i spans from the end of text i - 1 to ends_[i]: when ends_ starts with 5 and 9, the
    // subject is bytes 0 to 5 and the sender bytes 5 to 9.
    const quint16 start = i == 0 ? 0 : ends_[i - 1];
    return QByteArrayView(texts_.get() + start, ends_[i] - start);
}

QString IndexItem::text(IndexText which) const
{
    return QString::fromUtf8(TextBytes(which));
}

void IndexItem::SetTexts(const std::array<QString, kIndexTextCount>& values)
{
    QByteArray block;
    TextEnds ends;
    for (size_t i = 0; i < kIndexTextCount; ++i) {
        // Each fitted text has at most 255 UTF-16 units, which is at most 765 UTF-8 bytes. Nine of
        // them stay within 6,885 bytes, so every end fits a quint16.
        block += IndexFieldText(values[i]).toUtf8();
        ends[i] = static_cast<quint16>(block.size());
    }
    SetTextBlock(TextArena(block.size()).Store(block), ends);
}

void IndexItem::SetTextBlock(std::shared_ptr<const char> block, const TextEnds& ends)
{
    texts_ = std::move(block);
    ends_ = ends;
}

int GetIconIndex(bool unread, bool hasAttachments, const QString& statusLetters)
{
    // Encryption outranks every other state.
    if (HasStatusLetter(statusLetters, status::kEncrypted))
        return kEncryptedIcon;
    // Read or unread gives 2 or 0 and attachments add 1. Replied, forwarded or bounced, checked in
    // that order, adds 4, 8 or 12: a read message with attachments that was replied to gives 2 + 1
    // + 4 = 7.
    const int base = (unread ? 0 : 2) + (hasAttachments ? 1 : 0);
    int kind = 0;
    if (HasStatusLetter(statusLetters, status::kReplied))
        kind = 1;
    else if (HasStatusLetter(statusLetters, status::kForwarded))
        kind = 2;
    else if (HasStatusLetter(statusLetters, status::kBounced))
        kind = 3;
    return base + 4 * kind;
}

QString ImageToStatus(int icon, const QString& oldLetters)
{
    // Entry n holds the letters for icon n; two icons that differ only by attachments share
    // letters.
    static const char* const kLetters[] = {"U", "U", "R", "R", "UW", "UW", "RW", "RW", "UF",
                                           "UF", "RF", "RF", "UB", "UB", "RB", "RB", "X"};
    QString rest;
    for (QChar c : oldLetters) {
        // The letters the icon decides are dropped in either case and all others are kept: icon 7
        // with old letters "uZ" gives "RW" followed by "Z".
        if (!QStringLiteral("RUFWBX").contains(c, Qt::CaseInsensitive))
            rest += c;
    }
    const bool known = icon >= 0 && icon <= kEncryptedIcon;
    // An icon outside 0 to 16 gets "R".
    return QLatin1String(known ? kLetters[icon] : "R") + rest;
}

HeaderDecoder HeaderDecoder::Default()
{
    HeaderDecoder decoder;
    decoder.decodeText = [](const QByteArray& bytes) { return DecodeHeaderWords(DecodeLegacyText(bytes)); };
    decoder.parseDate = [](const QByteArray& bytes) -> std::optional<QDateTime> {
        const ParsedDate parsed = ParseDate(DecodeLegacyText(bytes.trimmed()));
        if (!parsed.valid())
            return std::nullopt;
        // The system time zone is read once, on first use, and reused for every later date.
        static const QTimeZone local = QTimeZone::systemTimeZone();
        return ToZonedDateTime(parsed).toTimeZone(local);
    };
    return decoder;
}

std::optional<IndexItem> IndexItemFromHeader(QByteArrayView header, qint64 offset, qint64 length,
                                             bool hasAttachments, const IndexFormat& format)
{
    std::array<QByteArray, 3> userNames;
    // The user column names are prepared once per message, before any field is read.
    for (size_t i = 0; i < userNames.size(); ++i)
        userNames[i] = ColumnName(format.userColumns[i]).toUtf8();
    HeaderFields fields;
    HeaderFieldReader reader(header);
    QByteArrayView field;
    while (reader.Next(&field))
        fields.Take(field, userNames);
    // The status bytes are read as Latin-1, one letter per byte.
    const QString letters = QString::fromLatin1(fields.status);
    if (HasStatusLetter(letters, status::kDeleted))
        return std::nullopt;
    const HeaderDecoder& decode = format.decoder;
    IndexItem item;
    item.unread = HasStatusLetter(letters, status::kUnread);
    item.hasAttachments = hasAttachments;
    item.mark = MarkFromText(fields.mark);
    item.icon = GetIconIndex(item.unread, hasAttachments, letters);
    item.offset = offset;
    item.length = length;
    const std::optional<QDateTime> when = decode.parseDate(fields.date);
    // A date that does not parse leaves the date text empty. The size text is length / 1024 + 1,
    // so 1023 bytes gives "1" and 2048 gives "3". The To text keeps only its address, and the user
    // columns are decoded but not trimmed.
    item.SetTexts({TrimSpecial(decode.decodeText(fields.subject)), TrimSpecial(decode.decodeText(fields.from)),
                   when ? format.dates.Format(*when) : QString(), QString::number(length / 1024 + 1),
                   ExtractAddress(TrimSpecial(decode.decodeText(fields.to))), PriorityFrom(fields.priority),
                   decode.decodeText(fields.user[0]), decode.decodeText(fields.user[1]),
                   decode.decodeText(fields.user[2])});
    return item;
}

}  // namespace kiv
