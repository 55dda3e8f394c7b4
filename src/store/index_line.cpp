#include "store/index_line.h"

#include "common/comma_text.h"
#include "common/text_file.h"
#include "store/comma_fields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kiv {
namespace {

constexpr size_t kFieldCount = 17;
constexpr qsizetype kMaxPlainText = 255;

// Where the text columns stand among the fields of a line, in the order of IndexText.
constexpr std::array<size_t, kIndexTextCount> kTextFields = {2, 3, 4, 5, 6, 7, 14, 15, 16};

enum class LineBytes { Printable, Ascii, Other };

// Whether a line is printable ASCII (0x20 to 0x7E) throughout, ASCII with control characters,
// or holds other bytes. Most lines are printable ASCII, so sixteen bytes are checked at a time.
LineBytes Classify(QByteArrayView bytes)
{
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7f);
    // As signed bytes, everything outside 0x20..0x7E is below 0x20 or equal to 0x7F.
    auto printable = [&](qsizetype at) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(chunk, space), _mm_cmpeq_epi8(chunk, del))) == 0;
    };
    while (i + 16 <= size && printable(i))
        i += 16;
    // The last sixteen bytes, overlapping what was checked, stand for the rest of the line.
    if (i + 16 > size && size >= 16 && printable(size - 16))
        return LineBytes::Printable;
#endif
    LineBytes kind = LineBytes::Printable;
    for (; i < size; ++i) {
        const auto u = static_cast<unsigned char>(data[i]);
        if (u >= 0x80)
            return LineBytes::Other;
        if (u < 0x20 || u == 0x7f)
            kind = LineBytes::Ascii;
    }
    return kind;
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
    const char* p = field.raw.data();
    const char* const end = p + field.raw.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    if (field.quoted || p == end || end - p > 18)
        return std::nullopt;
    qint64 value = 0;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + digit;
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

// `printable`: the line holds printable ASCII only, so only the length needs a look.
void AppendText(QByteArray& block, const CommaField& field, bool printable)
{
    const qsizetype start = block.size();
    field.AppendValueTo(block);
    const QByteArrayView added = QByteArrayView(block).sliced(start);
    if (printable ? added.size() <= kMaxPlainText : IsPlainText(added))
        return;
    const QByteArray fitted = IndexFieldText(QString::fromUtf8(added)).toUtf8();
    block.truncate(start);
    block.append(fitted);
}

// Copies the texts of a printable line to `out` back to back, when every one of them is an
// index field as it stands: not too long, no doubled quote to undo. `out` has room for nine
// texts of the longest plain length.
bool CopyPlainTexts(const std::array<CommaField, kFieldCount>& f, char* out, TextEnds& ends)
{
    quint16 at = 0;
    for (size_t i = 0; i < kIndexTextCount; ++i) {
        const CommaField& text = f[kTextFields[i]];
        if (text.doubledQuotes || text.raw.size() > kMaxPlainText)
            return false;
        if (!text.raw.isEmpty())
            std::memcpy(out + at, text.raw.data(), static_cast<size_t>(text.raw.size()));
        at += static_cast<quint16>(text.raw.size());
        ends[i] = at;
    }
    return true;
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
    const LineBytes kind = Classify(line);
    if (kind != LineBytes::Other || line.isValidUtf8())
        return ReadDecoded(line, kind == LineBytes::Printable, dateReadable);
    return ReadDecoded(DecodeLegacyText(line.toByteArray()).toUtf8(), false, dateReadable);
}

IndexItem IndexLineReader::ReadDecoded(QByteArrayView utf8, bool printable, bool* dateReadable)
{
    std::array<CommaField, kFieldCount> f{};
    ScanCommaFields(utf8, f);
    IndexItem item;
    item.number = static_cast<int>(ReadNumber(f[0], 1));
    const qint64 icon = ReadNumber(f[1], 2);
    item.icon = icon >= 0 && icon <= kEncryptedIcon ? static_cast<quint8>(icon) : 2;
    item.unread = ReadFlag(f[8]);
    item.hasAttachments = ReadFlag(f[9]);
    item.tagged = ReadFlag(f[10]);
    item.mark = ReadMark(f[11]);
    item.offset = ReadNumber(f[12], -1);
    item.length = ReadNumber(f[13], -1);
    TextEnds ends;
    // Nine texts of at most 255 bytes: room for them all whatever the line's length.
    constexpr qsizetype kMostPlain = kMaxPlainText * kIndexTextCount;
    if (printable && CopyPlainTexts(f, arena_.Room(kMostPlain), ends)) {
        item.SetTextBlock(arena_.Keep(ends.back()), ends);
    } else {
        block_.truncate(0);
        for (size_t i = 0; i < kIndexTextCount; ++i) {
            AppendText(block_, f[kTextFields[i]], printable);
            ends[i] = static_cast<quint16>(block_.size());
        }
        item.SetTextBlock(arena_.Store(block_), ends);
    }
    *dateReadable = !dates_ || item.date().isEmpty() || dates_->Parse(item.date()).has_value();
    return item;
}

}  // namespace kiv
