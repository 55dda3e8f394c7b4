#include "store/comma_fields.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kiv {
namespace {

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool EndsUnquoted(char c)
{
    return IsBlank(c) || c == ',';
}

// Reads a quoted value from *p == '"' up to its closing quote, leaving p behind it.
CommaField ReadQuoted(const char*& p, const char* end)
{
    const char* const start = ++p;
    bool doubled = false;
    while (const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)))) {
        if (quote + 1 < end && quote[1] == '"') {
            p = quote + 2;
            doubled = true;
            continue;
        }
        p = quote + 1;
        return {QByteArrayView(start, quote), true, doubled};
    }
    p = end;
    return {QByteArrayView(start, end), true, doubled};
}

// The first blank or comma at or after p; most lines hold long unquoted values (addresses,
// numbers in a row), so sixteen bytes are checked at a time.
const char* FindUnquotedEnd(const char* p, const char* end)
{
#ifdef __SSE2__
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i blank = _mm_set1_epi8(32);
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blanks = _mm_cmpeq_epi8(_mm_min_epu8(chunk, blank), chunk);  // bytes 0 to 32
        const int mask = _mm_movemask_epi8(_mm_or_si128(blanks, _mm_cmpeq_epi8(chunk, comma)));
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && !EndsUnquoted(*p))
        ++p;
    return p;
}

CommaField ReadUnquoted(const char*& p, const char* end)
{
    const char* const start = p;
    p = FindUnquotedEnd(p, end);
    return {QByteArrayView(start, p), false};
}

const char* SkipBlanks(const char* p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
    return p;
}

// Skips what separates two values: blanks, then at most one comma and the blanks after it.
// Most often that is a single comma.
const char* SkipSeparator(const char* p, const char* end)
{
    if (end - p >= 2 && p[0] == ',' && !IsBlank(p[1]))
        return p + 1;
    p = SkipBlanks(p, end);
    if (p < end && *p == ',')
        p = SkipBlanks(p + 1, end);
    return p;
}

}  // namespace

QByteArray CommaField::Value() const
{
    QByteArray value;
    AppendValueTo(value);
    return value;
}

void CommaField::AppendValueTo(QByteArray& out) const
{
    const qsizetype start = out.size();
    out.resize(start + raw.size());
    out.truncate(CopyValueTo(out.data() + start) - out.constData());
}

char* CommaField::CopyValueTo(char* out) const
{
    const char* from = raw.data();
    const char* const end = from + raw.size();
    // Each doubled quote gives one: copy up to and with its first quote, then skip the second.
    for (const char* quote; doubledQuotes && (quote = static_cast<const char*>(std::memchr(from, '"', end - from)));) {
        std::memcpy(out, from, static_cast<size_t>(quote + 1 - from));
        out += quote + 1 - from;
        from = std::min(quote + 2, end);
    }
    std::memcpy(out, from, static_cast<size_t>(end - from));
    return out + (end - from);
}

qsizetype ScanCommaFields(QByteArrayView line, std::span<CommaField> fields)
{
    const char* p = line.data();
    const char* const end = p + line.size();
    size_t count = 0;
    p = SkipBlanks(p, end);
    while (p < end && count < fields.size()) {
        fields[count++] = *p == '"' ? ReadQuoted(p, end) : ReadUnquoted(p, end);
        p = SkipSeparator(p, end);
    }
    return static_cast<qsizetype>(count);
}

}  // namespace kiv
