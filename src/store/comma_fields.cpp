#include "store/comma_fields.h"

#include <algorithm>
#include <cstring>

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
    while (const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)))) {
        if (quote + 1 < end && quote[1] == '"') {
            p = quote + 2;
            continue;
        }
        p = quote + 1;
        return {QByteArrayView(start, quote), true};
    }
    p = end;
    return {QByteArrayView(start, end), true};
}

CommaField ReadUnquoted(const char*& p, const char* end)
{
    const char* const start = p;
    while (p < end && !EndsUnquoted(*p))
        ++p;
    return {QByteArrayView(start, p), false};
}

const char* SkipBlanks(const char* p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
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
    for (const char* quote; quoted && (quote = static_cast<const char*>(std::memchr(from, '"', end - from)));) {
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
        p = SkipBlanks(p, end);
        if (p < end && *p == ',')
            p = SkipBlanks(p + 1, end);
    }
    return static_cast<qsizetype>(count);
}

}  // namespace kiv
