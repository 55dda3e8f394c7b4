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

// Reads a quoted value from line[pos] == '"' up to its closing quote.
CommaField ReadQuoted(QByteArrayView line, qsizetype& pos)
{
    const char* data = line.data();
    const qsizetype size = line.size();
    const qsizetype start = ++pos;
    while (pos < size) {
        const auto* quote = static_cast<const char*>(std::memchr(data + pos, '"', static_cast<size_t>(size - pos)));
        if (!quote)
            break;
        pos = quote - data;
        if (pos + 1 < size && data[pos + 1] == '"') {
            pos += 2;
            continue;
        }
        return {line.sliced(start, pos++ - start), true};
    }
    pos = size;
    return {line.sliced(start), true};
}

CommaField ReadUnquoted(QByteArrayView line, qsizetype& pos)
{
    const qsizetype start = pos;
    while (pos < line.size() && !EndsUnquoted(line[pos]))
        ++pos;
    return {line.sliced(start, pos - start), false};
}

void SkipBlanks(QByteArrayView line, qsizetype& pos)
{
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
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
    if (!quoted) {
        out.append(raw);
        return;
    }
    // Each doubled quote gives one: copy up to and with its first quote, then skip the second.
    QByteArrayView rest = raw;
    for (qsizetype quote = rest.indexOf('"'); quote >= 0; quote = rest.indexOf('"')) {
        out.append(rest.first(quote + 1));
        rest = rest.sliced(std::min(quote + 2, rest.size()));
    }
    out.append(rest);
}

qsizetype ScanCommaFields(QByteArrayView line, std::span<CommaField> fields)
{
    qsizetype count = 0;
    qsizetype pos = 0;
    SkipBlanks(line, pos);
    while (pos < line.size() && static_cast<size_t>(count) < fields.size()) {
        fields[static_cast<size_t>(count++)] = line[pos] == '"' ? ReadQuoted(line, pos) : ReadUnquoted(line, pos);
        SkipBlanks(line, pos);
        if (pos < line.size() && line[pos] == ',') {
            ++pos;
            SkipBlanks(line, pos);
        }
    }
    return count;
}

}  // namespace kiv
