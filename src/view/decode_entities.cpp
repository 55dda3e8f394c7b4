/*
 * Replaces HTML character references in a text with the characters they name and leaves anything
 * it cannot read as written. DecodeEntities looks at each "&", gets a Reference from ReadNumber or
 * ReadName, and copies the text between hits unchanged. Numeric codes 128 to 159 are read through
 * the Windows-1252 table, and invalid code points are refused. Names are looked up in a hash built
 * once from the Latin-1 list and the extra names. The closing ";" may be missing.
 */
#include "view/decode_entities.h"

#include <QHash>

#include <array>

namespace kiv {

namespace {

// Unicode for the Windows-1252 codes 128 to 159; 0 where the code page has no character.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The HTML 4.01 names of the characters 160 to 255, in code order.
constexpr std::array<const char*, 96> kLatin1Names{
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// A reference name together with the code point it stands for.
struct NamedCharacter {
    const char* name;
    char32_t character;
};

// The other names the table knows. "oline" is the overline, not the Windows-1252 tilde
// that shares its old table slot.
constexpr std::array<NamedCharacter, 27> kOtherNames{{
    {"Aelig", 0xC6},    {"quot", 0x22},     {"amp", 0x26},     {"lt", 0x3C},      {"gt", 0x3E},
    {"euro", 0x20AC},   {"fnof", 0x0192},   {"hellip", 0x2026}, {"dagger", 0x2020}, {"Dagger", 0x2021},
    {"permil", 0x2030}, {"Scaron", 0x0160}, {"lsaquo", 0x2039}, {"OElig", 0x0152}, {"lsquo", 0x2018},
    {"rsquo", 0x2019},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bull", 0x2022},  {"ndash", 0x2013},
    {"mdash", 0x2014},  {"oline", 0x203E},  {"trade", 0x2122},  {"scaron", 0x0161}, {"rsaquo", 0x203A},
    {"oelig", 0x0153},  {"Yuml", 0x0178},
}};

const QHash<QString, char32_t>& EntityTable()
{
    // Built on the first call and kept for the rest of the run; the initialisation of a
    // function-local static runs only once. Names are case sensitive, which is why "AElig" and
    // "Aelig" are separate entries.
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> names;
        for (int i = 0; i < int(kLatin1Names.size()); ++i)
            names.insert(QString::fromLatin1(kLatin1Names[i]), char32_t(160 + i));
        for (const NamedCharacter& entry : kOtherNames)
            names.insert(QString::fromLatin1(entry.name), entry.character);
        return names;
    }();
    return table;
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    // 99 is at least as large as any base, so any other character gives -1. In base 10, 'a' gives
    // 10 and is refused as well.
    int value = 99;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

// The character a number names, or 0 for none.
char32_t NumberedCharacter(char32_t code)
{
    // For example, &#150; is looked up at table index 22 instead of standing for U+0096. Slots
    // holding 0 leave the reference as written.
    if (code >= 128 && code <= 159)
        return kWindows1252High[code - 128];
    // NUL, values past U+10FFFF and lone surrogates give 0, so the reference stays in the text.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return code;
}

struct Reference {
    char32_t character = 0;  // 0: not a reference
    qsizetype length = 0;    // characters it takes in the text, ";" included
};

// A numeric reference at `at` (which holds "&#").
Reference ReadNumber(QStringView text, qsizetype at)
{
    qsizetype i = at + 2;
    int base = 10;
    if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    }
    const qsizetype digitsStart = i;
    char32_t code = 0;
    for (; i < text.size() && DigitValue(text[i], base) >= 0; ++i) {
        // Growth stops once the code passes U+10FFFF, while the digits are still consumed. A very
        // long run therefore cannot wrap back into range; it ends up refused.
        if (code <= 0x10FFFF)
            code = code * base + char32_t(DigitValue(text[i], base));
    }
    // "&#;" or "&#x" with no digits is not a reference.
    if (i == digitsStart)
        return {};
    // The ";" is optional: "&#65B" becomes "AB".
    if (i < text.size() && text[i] == u';')
        ++i;
    return {NumberedCharacter(code), i - at};
}

// A named reference at `at` (which holds "&"): the run of letters, with the digits after it
// when the table knows that longer name ("sup2"), must be a whole name of the table.
Reference ReadName(QStringView text, qsizetype at)
{
    qsizetype letters = at + 1;
    while (letters < text.size() && IsAsciiLetter(text[letters]))
        ++letters;
    // Digits are taken only right after the letters, which allows names such as "sup2" or
    // "frac14".
    qsizetype digits = letters;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    // The longer name is tried first. "&sup2" matches "sup2", while "&amp2" falls back to "amp"
    // and leaves the "2" in the text.
    for (const qsizetype end : {digits, letters}) {
        const auto found = EntityTable().constFind(text.sliced(at + 1, end - at - 1).toString());
        // Requiring end > at + 1 refuses an empty name, as in "&;" or "& ".
        if (end > at + 1 && found != EntityTable().constEnd()) {
            // The ";" counts toward the length only when it follows the name directly; for
            // example, "&sup2;" takes 6 characters.
            const qsizetype length = end - at + (end < text.size() && text[end] == u';' ? 1 : 0);
            return {*found, length};
        }
    }
    return {};
}

}  // namespace

QString DecodeEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', at + 1)) {
        // A lone "&" at the very end of the text is read as a name and then found empty.
        const bool numeric = at + 1 < text.size() && text[at + 1] == u'#';
        const Reference ref = numeric ? ReadNumber(text, at) : ReadName(text, at);
        // Text that is not a reference is skipped here and later copied as part of the unchanged
        // span.
        if (ref.character == 0)
            continue;
        out += text.sliced(copied, at - copied);
        const char32_t character = ref.character;
        // fromUcs4 writes characters above U+FFFF, such as those from &#x1F600;, as a surrogate
        // pair.
        out += QString::fromUcs4(&character, 1);
        copied = at + ref.length;
    }
    // Copies the tail after the last reference; a text without any "&" comes back whole.
    out += text.sliced(copied);
    return out;
}

}  // namespace kiv
