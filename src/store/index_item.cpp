#include "store/index_item.h"

#include "app/comma_text.h"
#include "app/text_file.h"
#include "mime/header_routines.h"
#include "store/mailbox_text.h"
#include "store/private_headers.h"

#include <QTimeZone>

namespace kiv {
namespace {

constexpr qsizetype kMaxField = 255;
constexpr int kFieldCount = 17;

QString FieldText(const QString& text)
{
    return SingleLineText(text.left(kMaxField));
}

bool ReadBoolField(const QString& text)
{
    const QString lower = text.toLower();
    return !(lower == QLatin1String("0") || lower == QLatin1String("false") || lower == QLatin1String("off") ||
             lower == QLatin1String("no"));
}

qint64 ReadNumberField(const QString& text, qint64 defaultValue)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : defaultValue;
}

int ReadMark(const QByteArray& text)
{
    bool ok = false;
    const int mark = text.trimmed().toInt(&ok);
    return ok && mark >= 0 && mark <= kMaxMark ? mark : 0;
}

QString PriorityFrom(const QByteArray& value)
{
    const char first = value.isEmpty() ? '\0' : value.front();
    if (first == '1' || first == '2')
        return QStringLiteral("High");
    if (first == '4' || first == '5')
        return QStringLiteral("Low");
    return QStringLiteral("Normal");
}

QString ColumnName(const QString& name)
{
    QString result = name.trimmed();
    if (!result.isEmpty() && !result.endsWith(u':'))
        result += u':';
    return result.toLower();
}

bool HasPrefixNoCase(const QByteArray& line, const char* prefix, qsizetype size)
{
    return line.size() >= size && qstrnicmp(line.constData(), prefix, size) == 0;
}

// The header values index building looks at; a later line overrides an earlier one.
struct HeaderFields {
    QByteArray status, from, subject, to, priority, mark, date;
    bool sawTo = false;
    std::array<QByteArray, 3> user;

    void Take(const QByteArray& line, const std::array<QByteArray, 3>& userNames)
    {
        struct Field {
            const char* name;
            QByteArray* target;
        };
        const Field fields[] = {{"status:", &status}, {"from:", &from}, {"subject:", &subject},
                                {"x-priority:", &priority}, {"x-mark:", &mark}, {"date:", &date}};
        for (const Field& field : fields) {
            const qsizetype size = static_cast<qsizetype>(std::strlen(field.name));
            if (HasPrefixNoCase(line, field.name, size))
                *field.target = line.mid(size).trimmed();
        }
        if (HasPrefixNoCase(line, "to:", 3)) {
            to = line.mid(3).trimmed();
            sawTo = true;
        } else if (!sawTo && HasPrefixNoCase(line, "x-real-to:", 10)) {
            to = line.mid(10).trimmed();
        }
        for (size_t i = 0; i < userNames.size(); ++i) {
            if (!userNames[i].isEmpty() && HasPrefixNoCase(line, userNames[i].constData(), userNames[i].size()))
                user[i] = line.mid(userNames[i].size()).trimmed();
        }
    }
};

}  // namespace

int GetIconIndex(bool unread, bool hasAttachments, const QString& statusLetters)
{
    if (HasStatusLetter(statusLetters, status::kEncrypted))
        return kEncryptedIcon;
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
    static const char* const kLetters[] = {"U", "U", "R", "R", "UW", "UW", "RW", "RW", "UF",
                                           "UF", "RF", "RF", "UB", "UB", "RB", "RB", "X"};
    QString rest;
    for (QChar c : oldLetters) {
        if (!QStringLiteral("RUFWBX").contains(c, Qt::CaseInsensitive))
            rest += c;
    }
    const bool known = icon >= 0 && icon <= kEncryptedIcon;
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
        static const QTimeZone local = QTimeZone::systemTimeZone();
        return ToZonedDateTime(parsed).toTimeZone(local);
    };
    return decoder;
}

std::optional<IndexItem> IndexItemFromHeader(const QByteArray& header, qint64 offset, qint64 length,
                                             bool hasAttachments, const IndexFormat& format)
{
    std::array<QByteArray, 3> userNames;
    for (size_t i = 0; i < userNames.size(); ++i)
        userNames[i] = ColumnName(format.userColumns[i]).toUtf8();
    HeaderFields fields;
    qsizetype start = 0;
    while (start < header.size()) {
        qsizetype end = header.indexOf('\n', start);
        if (end < 0)
            end = header.size();
        QByteArray line = header.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        fields.Take(line, userNames);
        start = end + 1;
    }
    const QString letters = QString::fromLatin1(fields.status);
    if (HasStatusLetter(letters, status::kDeleted))
        return std::nullopt;
    const HeaderDecoder& decode = format.decoder;
    IndexItem item;
    item.unread = HasStatusLetter(letters, status::kUnread);
    item.hasAttachments = hasAttachments;
    item.priority = PriorityFrom(fields.priority);
    if (const std::optional<QDateTime> when = decode.parseDate(fields.date))
        item.date = format.dates.Format(*when);
    item.from = FieldText(TrimSpecial(decode.decodeText(fields.from)));
    item.subject = FieldText(TrimSpecial(decode.decodeText(fields.subject)));
    item.to = FieldText(ExtractAddress(TrimSpecial(decode.decodeText(fields.to))));
    item.mark = ReadMark(fields.mark);
    item.size = QString::number(length / 1024 + 1);
    item.icon = GetIconIndex(item.unread, hasAttachments, letters);
    item.offset = offset;
    item.length = length;
    for (size_t i = 0; i < userNames.size(); ++i)
        item.userColumns[i] = FieldText(decode.decodeText(fields.user[i]));
    return item;
}

QString IndexItemToString(const IndexItem& item)
{
    const bool hidden = item.icon == kEncryptedIcon;
    auto shown = [hidden](const QString& text) { return hidden ? QString() : FieldText(text); };
    auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    return ToCommaText({QString::number(item.number), QString::number(item.icon), shown(item.subject),
                        shown(item.from), FieldText(item.date), shown(item.size), shown(item.to),
                        shown(item.priority), flag(item.unread), flag(item.hasAttachments), flag(item.tagged),
                        QString::number(item.mark), QString::number(item.offset), QString::number(item.length),
                        shown(item.userColumns[0]), shown(item.userColumns[1]), shown(item.userColumns[2])});
}

IndexItem IndexItemFromString(const QString& line, const DateTimeText* dates, bool* dateReadable)
{
    QStringList f = FromCommaText(line);
    while (f.size() < kFieldCount)
        f.append(QString());
    IndexItem item;
    item.number = static_cast<int>(ReadNumberField(f[0], 1));
    item.icon = static_cast<int>(ReadNumberField(f[1], 2));
    if (item.icon < 0 || item.icon > kEncryptedIcon)
        item.icon = 2;
    item.subject = FieldText(f[2]);
    item.from = FieldText(f[3]);
    item.date = FieldText(f[4]);
    *dateReadable = !dates || item.date.isEmpty() || dates->Parse(item.date).has_value();
    item.size = FieldText(f[5]);
    item.to = FieldText(f[6]);
    item.priority = FieldText(f[7]);
    item.unread = ReadBoolField(f[8]);
    item.hasAttachments = ReadBoolField(f[9]);
    item.tagged = ReadBoolField(f[10]);
    item.mark = ReadMark(f[11].toLatin1());
    item.offset = ReadNumberField(f[12], -1);
    item.length = ReadNumberField(f[13], -1);
    for (int i = 0; i < 3; ++i)
        item.userColumns[static_cast<size_t>(i)] = FieldText(f[14 + i]);
    return item;
}

}  // namespace kiv
