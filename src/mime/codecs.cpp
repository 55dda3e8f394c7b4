/*
 * Implements the base64, quoted-printable and uuencode transfer codecs over plain byte arrays.
 * Base64 and hex decoding each look every byte up once in a 256-entry table built at compile time,
 * whose values also tell padding, line ends and blanks apart. Base64 decoding and the
 * quoted-printable escape step write into buffers sized up front, then truncate to the bytes
 * written. Bad base64 bytes and out-of-range uuencode characters throw ECodecError, while a
 * quoted-printable escape that cannot be decoded is copied as it stands.
 */
#include "mime/codecs.h"

#include "mime/line_reader.h"
#include "mime/mime_errors.h"

#include <array>

namespace kiv {

namespace {

// Index i holds the character for sextet i; MakeBase64Table inverts it for decoding.
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Upper-case, so escapes are written like =3D, never =3d.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Character classes of the base64 decoding table; values 0-63 are sextets.
constexpr quint8 kB64Pad = 0x40;
// Every class value is 0x40 or above, so a sextet (0-63) is the only value with both top bits
// clear; the fast path in DecodeBase64Into relies on that.
constexpr quint8 kB64LineEnd = 0x41;
constexpr quint8 kB64Blank = 0x42;
constexpr quint8 kB64Invalid = 0xff;

// All 256 entries start invalid; then each alphabet character gets its sextet, and '=', CR, LF,
// space and tab get their class.
constexpr std::array<quint8, 256> MakeBase64Table()
{
    std::array<quint8, 256> table{};
    for (auto& entry : table)
        entry = kB64Invalid;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<quint8>(i);
    table['='] = kB64Pad;
    table['\r'] = kB64LineEnd;
    table['\n'] = kB64LineEnd;
    table[' '] = kB64Blank;
    table['\t'] = kB64Blank;
    return table;
}
constexpr std::array<quint8, 256> kBase64Table = MakeBase64Table();

// Maps '0'-'9' and 'A'-'F' in either case to 0-15 and every other byte to -1, which
// DecodeQPEscapes checks to leave a bad escape as literal text.
constexpr std::array<qint8, 256> MakeHexTable()
{
    std::array<qint8, 256> table{};
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 10; ++i)
        table['0' + i] = static_cast<qint8>(i);
    for (int i = 0; i < 6; ++i) {
        table['A' + i] = static_cast<qint8>(10 + i);
        table['a' + i] = static_cast<qint8>(10 + i);
    }
    return table;
}
constexpr std::array<qint8, 256> kHexTable = MakeHexTable();

[[noreturn]] void ThrowBase64Error()
{
    throw ECodecError(QStringLiteral("Found errors in message encoding!"));
}

// Writes the bytes of a group of fewer than four sextets: two give one byte, three give two.
char* FlushPartialGroup(char* out, quint32 bits, int count)
{
    // Count 2 holds 12 bits, whose top 8 are one byte; count 3 holds 18 bits, and the casts keep
    // only the low 8 of each shift. A lone sextet is too short for a byte and is dropped. Example:
    // 'TQ' gives 19<<6|16 = 1232, and 1232>>4 = 77, 'M'.
    if (count == 2) {
        *out++ = static_cast<char>(bits >> 4);
    } else if (count == 3) {
        *out++ = static_cast<char>(bits >> 10);
        *out++ = static_cast<char>(bits >> 2);
    }
    return out;
}

// Decodes base64 text into `out`; each line ends its own groups. Returns the end of output.
char* DecodeBase64Into(const unsigned char* in, qsizetype size, char* out)
{
    qsizetype i = 0;
    quint32 bits = 0;
    int count = 0;
    // bits holds the sextets of the open group, count says how many (0-3), and padded says whether
    // this line has already seen '='.
    bool padded = false;
    while (i < size) {
        // Taken only at a group boundary outside padding: whole groups are decoded without
        // per-byte branching until a group holds any non-sextet, which the per-byte code below
        // then handles.
        if (count == 0 && !padded) {
            while (i + 4 <= size) {
                const quint32 a = kBase64Table[in[i]];
                const quint32 b = kBase64Table[in[i + 1]];
                const quint32 c = kBase64Table[in[i + 2]];
                const quint32 d = kBase64Table[in[i + 3]];
                // Every class value has bit 0x40 or 0x80 set, so OR-ing the four and masking tests
                // all of them at once. Example: 'TWFu' gives 19, 22, 5, 46, so v = 0x4D616E and
                // the bytes are 'Man'.
                if ((a | b | c | d) & 0xc0)
                    break;
                const quint32 v = (a << 18) | (b << 12) | (c << 6) | d;
                out[0] = static_cast<char>(v >> 16);
                out[1] = static_cast<char>(v >> 8);
                out[2] = static_cast<char>(v);
                out += 3;
                i += 4;
            }
            if (i >= size)
                break;
        }
        // Blanks match no branch below and so are skipped, even in the middle of a group.
        const quint8 value = kBase64Table[in[i++]];
        if (value < 64) {
            if (padded)
                continue;  // text after the padding of a line is not data
            bits = (bits << 6) | value;
            if (++count == 4) {
                out[0] = static_cast<char>(bits >> 16);
                out[1] = static_cast<char>(bits >> 8);
                out[2] = static_cast<char>(bits);
                out += 3;
                bits = 0;
                count = 0;
            }
        } else if (value == kB64Pad) {
            // Padding flushes the group early: 'TQ==' yields just 'M', the second '=' flushing
            // nothing.
            out = FlushPartialGroup(out, bits, count);
            bits = 0;
            count = 0;
            padded = true;
        } else if (value == kB64LineEnd) {
            // Each line closes its own group, so 'TWE' on one line yields two bytes without
            // padding, and the next line starts unpadded.
            out = FlushPartialGroup(out, bits, count);
            bits = 0;
            count = 0;
            padded = false;
        } else if (value == kB64Invalid) {
            ThrowBase64Error();
        }
    }
    // Text that ends without a line end or padding still has its open group flushed.
    return FlushPartialGroup(out, bits, count);
}

}  // namespace

qsizetype DecodeBase64To(QByteArrayView text, char* out)
{
    const char* end = DecodeBase64Into(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out);
    return end - out;
}

QByteArray DecodeBase64(QByteArrayView text)
{
    // Sized to the bound once, then truncated to the count actually written.
    QByteArray out(Base64DecodedBound(text.size()), Qt::Uninitialized);
    out.truncate(DecodeBase64To(text, out.data()));
    return out;
}

QByteArray DecodeBase64Line(QByteArrayView line)
{
    return DecodeBase64(line);
}

QByteArray EncodeBase64Line(QByteArrayView bytes)
{
    // Four characters for every started group of three bytes: 4 bytes give (4+2)/3*4 = 8.
    QByteArray out((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* o = out.data();
    qsizetype i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *o++ = kBase64Alphabet[(v >> 18) & 63];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = kBase64Alphabet[(v >> 6) & 63];
        *o++ = kBase64Alphabet[v & 63];
    }
    const qsizetype rest = bytes.size() - i;
    if (rest > 0) {
        // A tail of one or two bytes is zero-filled to three; one byte yields two characters and
        // '==', two yield three and '='. Example: 'Ma' gives 'TWE='.
        const quint32 v = (quint32(in[i]) << 16) | (rest == 2 ? quint32(in[i + 1]) << 8 : 0);
        *o++ = kBase64Alphabet[(v >> 18) & 63];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

QByteArray EncodeBase64Lines(QByteArrayView bytes)
{
    // 57 bytes encode to exactly 76 characters, or 78 with CR LF, which the reserve counts for
    // every full chunk plus one more.
    constexpr qsizetype kChunk = 57;
    QByteArray out;
    out.reserve((bytes.size() / kChunk + 1) * 78);
    qsizetype pos = 0;
    for (;;) {
        const QByteArrayView chunk = bytes.sliced(pos, qMin(kChunk, bytes.size() - pos));
        out += EncodeBase64Line(chunk);
        out += "\r\n";
        pos += chunk.size();
        // The loop stops only after a chunk shorter than 57, so empty input gives a bare CR LF and
        // 114 bytes give two full lines and then an empty one.
        if (chunk.size() < kChunk)
            break;
    }
    return out;
}

namespace {

constexpr int kQPLineWidth = 65;

bool NeedsQPEscape(unsigned char c)
{
    // Tab and the other bytes below 32, '=' and every byte of 128 or more become three-character
    // escapes; spaces are kept as they are.
    return c < 32 || c == '=' || c >= 128;
}

int QPWidth(unsigned char c)
{
    return NeedsQPEscape(c) ? 3 : 1;
}

void AppendQPEscaped(QByteArray& out, QByteArrayView text)
{
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (NeedsQPEscape(c)) {
            out += '=';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += ch;
        }
    }
}

}  // namespace

// Cuts one paragraph into encoded lines of at most 65 characters (before the soft break).
void AppendQuotedPrintableParagraph(QByteArrayView paragraph, QByteArray& out)
{
    qsizetype start = 0;
    const qsizetype size = paragraph.size();
    const auto* p = reinterpret_cast<const unsigned char*>(paragraph.data());
    for (;;) {
        qsizetype fit = start;  // end of the longest prefix that fits the width
        int width = 0;
        while (fit < size && width + QPWidth(p[fit]) <= kQPLineWidth)
            width += QPWidth(p[fit++]);
        // The rest goes out whole only when strictly narrower than 65, so a 65-character rest
        // without spaces is written with a soft break and the next pass adds an empty line.
        if (fit == size && width < kQPLineWidth) {
            AppendQPEscaped(out, paragraph.sliced(start));
            out += "\r\n";
            return;
        }
        qsizetype cut = fit;
        // Looks back from the first byte that did not fit for a space, so the line breaks before
        // it and the space starts the next line; without one the cut stays at fit.
        for (qsizetype b = qMin(fit, size - 1); b > start; --b) {
            if (p[b] == ' ') {
                cut = b;
                break;
            }
        }
        // Makes every pass advance by at least one byte.
        if (cut == start)
            cut = start + 1;
        AppendQPEscaped(out, paragraph.sliced(start, cut - start));
        out += "=\r\n";
        start = cut;
    }
}

void AppendQuotedPrintable(QByteArrayView bytes, QByteArray& out)
{
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        // A lone CR, a lone LF or a CR LF pair each end one paragraph; the pair is consumed as a
        // single break.
        AppendQuotedPrintableParagraph(bytes.sliced(start, i - start), out);
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A trailing break adds no empty paragraph, yet empty input still writes one empty line: 'a'
    // plus CR LF gives 'a' plus CR LF, and empty input gives a bare CR LF.
    if (start < size || size == 0)
        AppendQuotedPrintableParagraph(bytes.sliced(start), out);
}

namespace {

// Decodes the escapes of one line into `o`, which has room for the line; returns the end.
char* DecodeQPEscapes(QByteArrayView line, char* o)
{
    const qsizetype size = line.size();
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    qsizetype i = 0;
    while (i < size) {
        // An escape needs two bytes after '='; a '=' too near the end or followed by a non-hex
        // byte is copied as it stands.
        if (p[i] == '=' && i + 2 < size) {
            const int hi = kHexTable[p[i + 1]];
            const int lo = kHexTable[p[i + 2]];
            if (hi >= 0 && lo >= 0) {
                *o++ = static_cast<char>((hi << 4) | lo);
                i += 3;
                continue;
            }
        }
        *o++ = static_cast<char>(p[i++]);
    }
    return o;
}

// Appends the decoded escapes of one line to `out`.
void AppendQPEscapes(QByteArrayView line, QByteArray& out)
{
    const qsizetype start = out.size();
    // Decoding never lengthens a line, so the line's size is room enough; the unused tail is then
    // cut off.
    out.resize(start + line.size());
    char* end = DecodeQPEscapes(line, out.data() + start);
    out.truncate(end - out.constData());
}

// A soft break: the line ends in "=", blanks added in transit after it not counted.
bool IsSoftBreak(QByteArrayView line, qsizetype* contentEnd)
{
    qsizetype end = line.size();
    // Blanks and tabs after the final '=' are ignored: 'abc=' followed by two spaces is a soft
    // break with content 'abc'.
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    if (end > 0 && line[end - 1] == '=') {
        *contentEnd = end - 1;
        return true;
    }
    return false;
}

void DecodeQPLineInto(QByteArrayView line, QByteArray& out)
{
    qsizetype contentEnd = 0;
    if (IsSoftBreak(line, &contentEnd)) {
        AppendQPEscapes(line.first(contentEnd), out);
        return;
    }
    AppendQPEscapes(line, out);
    // Tested after decoding, so a line ending in the escape '=1A' also gets no CR LF; a non-empty
    // line always decodes to at least one byte, so out.back() is that line's own last byte.
    if (line.isEmpty() || out.isEmpty() || out.back() != '\x1a')
        out += "\r\n";
}

}  // namespace

QByteArray DecodeQuotedPrintable(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    LineReader reader(text);
    QByteArrayView line;
    while (reader.Next(line))
        DecodeQPLineInto(line, out);
    return out;
}

QByteArray DecodeQEncodedWord(QByteArrayView text)
{
    QByteArray out;
    // Underscores become blanks before decoding, so an escaped '=5F' still yields an underscore.
    AppendQPEscapes(text.toByteArray().replace('_', ' '), out);
    return out;
}

QByteArray DecodeQPLine(QByteArrayView line)
{
    QByteArray out;
    DecodeQPLineInto(line, out);
    // Cuts at the first CR or LF, whether the added line end or one decoded from an escape:
    // 'a=0Ab' gives 'a'.
    const qsizetype end = out.indexOf('\r');
    const qsizetype lf = out.indexOf('\n');
    qsizetype cut = out.size();
    if (end >= 0)
        cut = end;
    if (lf >= 0 && lf < cut)
        cut = lf;
    out.truncate(cut);
    return out;
}

bool IsUUBeginLine(QByteArrayView line)
{
    // Needs 'begin' in any case, then, after blanks, three digits: 'begin 644 x' passes.
    if (line.size() < 9 || !line.first(5).toByteArray().toUpper().startsWith("BEGIN"))
        return false;
    const QByteArrayView rest = line.sliced(5).trimmed();
    if (rest.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return false;
    }
    return true;
}

QByteArray UUFileName(QByteArrayView beginLine)
{
    // The name starts after byte 10, the length of 'begin 644 '; a quoted name ends at its closing
    // quote, and without one the result is empty.
    if (beginLine.size() <= 10)
        return {};
    const QByteArrayView rest = beginLine.sliced(10);
    if (rest.startsWith('"')) {
        const qsizetype close = rest.indexOf('"', 1);
        return close < 0 ? QByteArray() : rest.sliced(1, close - 1).toByteArray();
    }
    return rest.toByteArray();
}

bool IsUUEndLine(QByteArrayView line)
{
    // Only exact matches count, so 'end' with a trailing blank fails.
    return line == "`" || line.compare("end", Qt::CaseInsensitive) == 0;
}

namespace {

int UUValue(char c)
{
    // Accepts ' ' through '`'; masking with 63 maps '`' (64) to 0, as for a blank.
    if (c < ' ' || c > '`')
        throw ECodecError(QStringLiteral("Invalid Character"));
    return (c - ' ') & 63;
}

}  // namespace

QByteArray UUDecodeLine(QByteArrayView line)
{
    if (line.isEmpty())
        return {};
    const int count = UUValue(line[0]);
    QByteArrayView chars = line.sliced(1);
    // Only a count of 45 gives 45*4/3 = 60; such a line reads at most 60 characters and drops the
    // rest.
    if (count * 4 / 3 == 60 && chars.size() > 60)
        chars = chars.first(60);
    QByteArray out;
    out.reserve(chars.size() * 3 / 4 + 3);
    quint32 bits = 0;
    int held = 0;
    for (const char c : chars) {
        bits = (bits << 6) | static_cast<quint32>(UUValue(c));
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xff);
        }
    }
    // Filler characters decode to extra bytes, which the count removes. Example: '#0V%T' has count
    // 3 and values 16, 54, 5, 52, giving 'Cat'.
    if (out.size() > count)
        out.truncate(count);
    return out;
}

QByteArray UUEncodeLine(QByteArrayView bytes)
{
    const auto encode = [](quint32 value) { return value == 0 ? '`' : static_cast<char>(value + 32); };
    const qsizetype count = qMin<qsizetype>(bytes.size(), 45);
    QByteArray out;
    out += encode(static_cast<quint32>(count));
    // A full line takes 60 characters, a shorter one count*4/3+1, so 3 bytes take 5.
    const qsizetype chars = count == 45 ? 60 : count * 4 / 3 + 1;
    quint32 bits = 0;
    int held = 0;
    qsizetype used = 0;
    while (out.size() - 1 < chars) {
        if (held < 6) {
            // Past the data, zero bytes are fed in: 'Cat' encodes as '#0V%T`', the last character
            // coming only from this filler.
            const quint32 next = used < count ? static_cast<unsigned char>(bytes[used]) : 0;
            ++used;
            bits = (bits << 8) | next;
            held += 8;
        }
        held -= 6;
        out += encode((bits >> held) & 63);
    }
    return out;
}

}  // namespace kiv
