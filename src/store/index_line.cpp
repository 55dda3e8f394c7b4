#include "store/index_line.h"

#include "app/comma_text.h"
#include "app/text_file.h"
#include "store/comma_fields.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kiv {
namespace {

constexpr size_t kFieldCount = 17;
constexpr qsizetype kMaxPlainText = 255;

// Where the text columns stand among the fields of a line, in the order of IndexText.
constexpr std::array<size_t, kIndexTextCount> kTextFields = {2, 3, 4, 5, 6, 7, 14, 15, 16};

bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A text that is an index field as it stands: short enough, and free of control characters.
// Lead bytes 0xC2 and 0xE2 start the C1 controls and the line and paragraph separators, among
// others; such texts go the slow way.
bool IsPlainText(QByteArrayView bytes)
{
    return bytes.size() <= kMaxPlainText && std::none_of(bytes.begin(), bytes.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u < 0x20 || u == 0x7f || u == 0xc2 || u == 0xe2;
           });
}

// The value of a number written plainly: an optional minus and up to 18 digits.
std::optional<qint64> PlainNumber(const CommaField& field)
{
    QByteArrayView digits = field.raw;
    const bool negative = !digits.isEmpty() && digits.front() == '-';
    if (negative)
        digits = digits.sliced(1);
    if (field.quoted || digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

QString FieldString(const CommaField& field)
{
    return QString::fromUtf8(field.Value());
}

qint64 ReadNumber(const CommaField& field, qint64 defaultValue)
{
    if (const std::optional<qint64> plain = PlainNumber(field))
        return *plain;
    bool ok = false;
    const qint64 value = FieldString(field).trimmed().toLongLong(&ok);
    return ok ? value : defaultValue;
}

// Any value but "0", "false", "off" and "no" (in any case) is true; a missing one too.
bool ReadFlag(const CommaField& field)
{
    if (!field.quoted && field.raw.size() == 1 && (field.raw[0] == '0' || field.raw[0] == '1'))
        return field.raw[0] == '1';
    const QString lower = FieldString(field).toLower();
    return !(lower == QLatin1String("0") || lower == QLatin1String("false") || lower == QLatin1String("off") ||
             lower == QLatin1String("no"));
}

int ReadMark(const CommaField& field)
{
    if (const std::optional<qint64> plain = PlainNumber(field))
        return *plain >= 0 && *plain <= kMaxMark ? static_cast<int>(*plain) : 0;
    return MarkFromText(FieldString(field).toLatin1());
}

void AppendText(QByteArray& block, const CommaField& field)
{
    const qsizetype start = block.size();
    field.AppendValueTo(block);
    const QByteArrayView added = QByteArrayView(block).sliced(start);
    if (IsPlainText(added))
        return;
    const QByteArray fitted = IndexFieldText(QString::fromUtf8(added)).toUtf8();
    block.truncate(start);
    block.append(fitted);
}

}  // namespace

QString IndexItemToString(const IndexItem& item)
{
    const bool hidden = item.icon == kEncryptedIcon;
    auto shown = [hidden](const QString& text) { return hidden ? QString() : text; };
    auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    return ToCommaText({QString::number(item.number), QString::number(item.icon), shown(item.subject()),
                        shown(item.from()), item.date(), shown(item.size()), shown(item.to()),
                        shown(item.priority()), flag(item.unread), flag(item.hasAttachments), flag(item.tagged),
                        QString::number(item.mark), QString::number(item.offset), QString::number(item.length),
                        shown(item.userColumn(0)), shown(item.userColumn(1)), shown(item.userColumn(2))});
}

// Lines are UTF-8, or from older versions in the Windows charset; both read as the decoded
// text would.
IndexItem IndexLineReader::Read(QByteArrayView line, bool* dateReadable)
{
    if (IsAscii(line))
        return ReadDecoded(line, dateReadable);
    return ReadDecoded(DecodeLegacyText(line.toByteArray()).toUtf8(), dateReadable);
}

IndexItem IndexLineReader::ReadDecoded(QByteArrayView utf8, bool* dateReadable)
{
    std::array<CommaField, kFieldCount> f{};
    ScanCommaFields(utf8, f);
    IndexItem item;
    item.number = static_cast<int>(ReadNumber(f[0], 1));
    item.icon = static_cast<int>(ReadNumber(f[1], 2));
    if (item.icon < 0 || item.icon > kEncryptedIcon)
        item.icon = 2;
    item.unread = ReadFlag(f[8]);
    item.hasAttachments = ReadFlag(f[9]);
    item.tagged = ReadFlag(f[10]);
    item.mark = ReadMark(f[11]);
    item.offset = ReadNumber(f[12], -1);
    item.length = ReadNumber(f[13], -1);
    block_.truncate(0);
    std::array<quint16, kIndexTextCount> ends{};
    for (size_t i = 0; i < kIndexTextCount; ++i) {
        AppendText(block_, f[kTextFields[i]]);
        ends[i] = static_cast<quint16>(block_.size());
    }
    item.SetTextBlock(arena_.Store(block_), ends);
    *dateReadable = !dates_ || item.date().isEmpty() || dates_->Parse(item.date()).has_value();
    return item;
}

}  // namespace kiv
