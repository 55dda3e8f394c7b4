/*
 * Reads, edits and builds mail header text. Headers are a list of lines in which a line starting
 * with a blank or tab continues the header above it. Lookups match a name by prefix and unfold
 * continuation lines; the decoded forms also turn RFC 2047 encoded words into text and cap the
 * length. The same functions split address lists and Content-Type style parameters, RFC 2231
 * sections included, and write and parse the date form of Date headers with its zone offsets.
 * EncodeHeaderText separates its encoded words with blanks, and DecodeHeaderWords drops those
 * blanks again when reading them back.
 */
#include "mime/header_routines.h"

#include "mime/charset.h"
#include "mime/codecs.h"
#include "mime/mime_errors.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace kiv {

namespace {

// Adds a final colon when it is missing, so a prefix match on "To" cannot also hit "Total:".
QString WithColon(QString name)
{
    if (!name.endsWith(u':'))
        name += u':';
    return name;
}

bool IsContinuation(const QString& line)
{
    return line.startsWith(u' ') || line.startsWith(u'\t');
}

// Decoded text with control characters blanked, cut to kMaxHeaderText characters.
QString CleanHeaderText(const QString& text)
{
    return BlankControlChars(DecodeHeaderWords(text)).left(kMaxHeaderText);
}

// True when `line` is a header named exactly `name` (a final colon in `name` is optional).
bool IsHeaderNamed(const QString& line, QString name)
{
    if (name.endsWith(u':'))
        name.chop(1);
    if (!line.startsWith(name, Qt::CaseInsensitive))
        return false;
    const QStringView rest = QStringView(line).sliced(name.size());
    const QStringView beforeColon = rest.left(rest.indexOf(u':'));
    // Only blanks may lie between the name and the first colon: for "To", "To : x" matches but
    // "Tomorrow: x" does not, and a line without a colon never matches.
    return rest.contains(u':') && beforeColon.trimmed().isEmpty();
}

// Splits a value at commas outside double quotes, angle brackets and comments.
QStringList SplitAddressList(const QString& value)
{
    QStringList pieces;
    bool quoted = false;
    int angle = 0;
    int comment = 0;
    qsizetype start = 0;
    // A backslash inside quotes skips the next character; unmatched ">" and ")" are ignored.
    // Example: "\"A, B\" <x>, y" gives two pieces. The text after the last comma is always added,
    // so a trailing comma leaves an empty last piece.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && quoted) {
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'<') {
            ++angle;
        } else if (!quoted && c == u'>' && angle > 0) {
            --angle;
        } else if (!quoted && c == u'(') {
            ++comment;
        } else if (!quoted && c == u')' && comment > 0) {
            --comment;
        } else if (!quoted && angle == 0 && comment == 0 && c == u',') {
            pieces.append(value.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(value.mid(start));
    return pieces;
}

// The value of the header starting at `index`, continuation lines joined by one blank.
QString UnfoldedValue(const TmsHeaders& lines, qsizetype index, qsizetype* next = nullptr)
{
    const QString& first = lines.at(index);
    // Without a colon indexOf gives -1, and the whole line becomes the value.
    QString value = first.mid(first.indexOf(u':') + 1).trimmed();
    qsizetype i = index + 1;
    // Each continuation line is trimmed and joined with one blank; *next ends on the first line
    // after the header.
    for (; i < lines.size() && IsContinuation(lines.at(i)); ++i) {
        value += u' ';
        value += lines.at(i).trimmed();
    }
    if (next)
        *next = i;
    return value;
}

}  // namespace

// The index of the first header of that name, or -1.
qsizetype FindHeader(const TmsHeaders& lines, QString name)
{
    // The match is a case-insensitive prefix that includes the colon, so blanks before the colon
    // are not accepted here, unlike in GetHeaderList.
    name = WithColon(name);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(name, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString GetHeader(const TmsHeaders& lines, QString name)
{
    const qsizetype i = FindHeader(lines, name);
    return i < 0 ? QString() : CleanHeaderText(UnfoldedValue(lines, i));
}

// Like GetHeader, but encoded words stay as they are and the length is not capped.
QString GetRawHeader(const TmsHeaders& lines, QString name)
{
    const qsizetype i = FindHeader(lines, name);
    return i < 0 ? QString() : BlankControlChars(UnfoldedValue(lines, i));
}

QStringList GetHeaderList(const TmsHeaders& lines, const QString& name)
{
    QStringList items;
    qsizetype i = 0;
    while (i < lines.size()) {
        // Every header of that name counts, not just the first.
        if (!IsHeaderNamed(lines.at(i), name)) {
            ++i;
            continue;
        }
        // Splitting comes before decoding, so commas that come out of encoded words never split an
        // address.
        const QStringList pieces = SplitAddressList(UnfoldedValue(lines, i, &i));
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            const QString item = CleanHeaderText(pieces.at(p).trimmed());
            // Empty pieces are kept except a last one: "a,,b" gives "a", "" and "b", "a, b," gives
            // "a" and "b", and an empty value gives nothing.
            if (p + 1 < pieces.size() || !item.isEmpty())
                items.append(item);
        }
    }
    return items;
}

namespace {

// Removes the header at `index` with its continuation lines.
void RemoveHeaderAt(TmsHeaders& lines, qsizetype index)
{
    qsizetype end = index + 1;
    while (end < lines.size() && IsContinuation(lines.at(end)))
        ++end;
    lines.remove(index, end - index);
}

}  // namespace

void DeleteHeader(TmsHeaders& lines, QString name)
{
    const qsizetype i = FindHeader(lines, name);
    if (i >= 0)
        RemoveHeaderAt(lines, i);
}

void DeleteAllHeaders(TmsHeaders& lines, QString name)
{
    name = WithColon(name);
    for (qsizetype i = 0; i < lines.size();) {
        // After a removal the next header has moved into i, so i advances only when nothing was
        // removed.
        if (lines.at(i).startsWith(name, Qt::CaseInsensitive))
            RemoveHeaderAt(lines, i);
        else
            ++i;
    }
}

namespace {

// One decoded word: its span in the text, from "=?" to just past "?=", its charset without any
// "*language" suffix, and its decoded bytes.
struct EncodedWord {
    qsizetype start = 0;
    qsizetype end = 0;  // just past "?="
    QString charset;
    QByteArray bytes;
};

// Finds and decodes the next complete encoded word at or after `from`. A word that does not
// decode stays as it is, and the search goes on after it, so long headers take linear time.
std::optional<EncodedWord> NextEncodedWord(const QString& text, qsizetype from)
{
    qsizetype start = text.indexOf(QStringLiteral("=?"), from);
    while (start >= 0) {
        // The form is "=?charset?X?text?=", with X being B or Q in either case and a charset that
        // is non-empty and has no blank.
        const qsizetype q1 = text.indexOf(u'?', start + 2);
        // With no later "?", or below no closing "?=", no complete word can follow, so the search
        // ends.
        if (q1 < 0)
            return std::nullopt;
        // A "=?" without this form is skipped by two characters; a word that fails to decode is
        // skipped whole.
        qsizetype next = start + 2;
        const QChar letter = q1 + 2 < text.size() && text.at(q1 + 2) == u'?' ? text.at(q1 + 1).toUpper() : QChar();
        const QString charset = text.mid(start + 2, q1 - start - 2);
        if ((letter == u'B' || letter == u'Q') && !charset.isEmpty() && !charset.contains(u' ')) {
            const qsizetype close = text.indexOf(QStringLiteral("?="), q1 + 3);
            if (close < 0)
                return std::nullopt;
            const QByteArray encoded = text.mid(q1 + 3, close - q1 - 3).toLatin1();
            try {
                const QByteArray bytes = letter == u'B' ? DecodeBase64Line(encoded) : DecodeQEncodedWord(encoded);
                // Example: "=?utf-8*en?Q?abc?=" gives charset "utf-8" and the bytes "abc".
                return EncodedWord{start, close + 2, charset.section(u'*', 0, 0), bytes};
            } catch (const ECodecError&) {
                next = close + 2;
            }
        }
        start = text.indexOf(QStringLiteral("=?"), next);
    }
    return std::nullopt;
}

}  // namespace

QString DecodeHeaderWords(const QString& text)
{
    QString out;
    qsizetype pos = 0;
    QByteArray pending;  // bytes of adjacent words in one charset, decoded together
    QString pendingCharset;
    const auto flush = [&] {
        if (!pending.isEmpty())
            out += DecodeCharset(pending, pendingCharset);
        pending.clear();
    };
    while (std::optional<EncodedWord> word = NextEncodedWord(text, pos)) {
        const QStringView gap = QStringView(text).sliced(pos, word->start - pos);
        // Words are adjacent when only whitespace lies between them and a word came before; that
        // whitespace is dropped, as RFC 2047 asks, so the blanks EncodeHeaderText puts between its
        // words vanish on reading.
        const bool adjacent = pos > 0 && gap.trimmed().isEmpty() && !pendingCharset.isNull();
        // Bytes of adjacent words in one charset are decoded together, so a multi-byte character
        // split across two words comes out whole; a new charset, or a gap holding text, first
        // decodes what has gathered.
        if (!adjacent || word->charset.compare(pendingCharset, Qt::CaseInsensitive) != 0)
            flush();
        if (!adjacent)
            out += gap;
        pending += word->bytes;
        pendingCharset = word->charset;
        pos = word->end;
    }
    flush();
    // Text after the last word is kept as it stands.
    out += QStringView(text).sliced(pos);
    return out;
}

QString EncodeHeaderText(const QString& text)
{
    QString clean = text;
    // Line breaks become blanks, so the value stays on one header line.
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    // ASCII text comes back as it is, with no encoding.
    if (IsAsciiText(clean))
        return clean;
    // Words of at most 45 bytes of UTF-8 (60 base64 characters), never splitting a character.
    QStringList words;
    QString chunk;
    qsizetype chunkBytes = 0;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        // A surrogate pair is one piece, so a character outside the BMP is never split between
        // words.
        qsizetype len = clean.at(i).isHighSurrogate() && i + 1 < clean.size() ? 2 : 1;
        const QString piece = clean.mid(i, len);
        const qsizetype bytes = piece.toUtf8().size();
        // A piece is at most 4 bytes, so the first piece never starts an empty word. Example: 20
        // characters of 3 UTF-8 bytes each give words of 15 and 5 characters.
        if (chunkBytes + bytes > 45) {
            words.append(chunk);
            chunk.clear();
            chunkBytes = 0;
        }
        chunk += piece;
        chunkBytes += bytes;
        i += len - 1;
    }
    words.append(chunk);
    QStringList encoded;
    for (const QString& word : words)
        encoded.append(QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(EncodeBase64Line(word.toUtf8())) + QStringLiteral("?="));
    return encoded.join(u' ');
}

QString StripQuotes(const QString& text)
{
    // After trimming, every leading and trailing double quote goes, however many there are; inner
    // quotes stay.
    QString s = text.trimmed();
    qsizetype begin = 0;
    while (begin < s.size() && s.at(begin) == u'"')
        ++begin;
    qsizetype end = s.size();
    while (end > begin && s.at(end - 1) == u'"')
        --end;
    return s.mid(begin, end - begin);
}

TmsMailAddress ParseAddress(const QString& text)
{
    TmsMailAddress result;
    // With "<", the address lies between "<" and the first ">" and the name is the text outside
    // them, both without surrounding quotes. Example: "\"A B\" <x>" gives name "A B" and address
    // "x".
    const qsizetype open = text.indexOf(u'<');
    if (open >= 0) {
        const qsizetype close = text.indexOf(u'>');
        // A ">" that is missing or stands before "<" makes the whole text the name, with no
        // address.
        if (close < 0 || close < open) {
            result.Name = StripQuotes(text);
        } else {
            result.Address = StripQuotes(text.mid(open + 1, close - open - 1));
            result.Name = StripQuotes(text.left(open) + text.mid(close + 1));
        }
    } else if (const qsizetype paren = text.indexOf(u'('); paren >= 0) {
        result.Address = StripQuotes(text.left(paren));
        QString name = text.mid(paren + 1);
        name.chop(1);
        result.Name = StripQuotes(name);
    } else {
        // Otherwise the whole text, untrimmed, is the address.
        result.Address = text;
    }
    result.Name = result.Name.left(kMaxHeaderText);
    result.Address = result.Address.left(kMaxHeaderText);
    return result;
}

namespace {

// Splits a structured value at ";" outside double quotes.
QStringList SplitParameters(const QString& value)
{
    QStringList parts;
    bool quoted = false;
    qsizetype start = 0;
    // A backslash inside quotes skips the next character; part 0 is the value before the first
    // parameter.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (quoted && c == u'\\')
            ++i;
        else if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u';') {
            parts.append(value.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(value.mid(start));
    return parts;
}

QString Unquote(QString value)
{
    // Unquoted values are only trimmed; a quoted one ends at its closing quote, drops anything
    // after it, takes the character after a backslash literally, and reads to the end when no
    // closing quote comes.
    value = value.trimmed();
    if (!value.startsWith(u'"'))
        return value;
    QString out;
    for (qsizetype i = 1; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'"')
            break;
        if (c == u'\\' && i + 1 < value.size())
            out += value.at(++i);
        else
            out += c;
    }
    return out;
}

QByteArray PercentDecode(const QString& text)
{
    // Percent escapes become raw bytes; other characters are taken as Latin-1.
    return QByteArray::fromPercentEncoding(text.toLatin1());
}

// Pieces of one parameter: the plain value of name=, RFC 2231 sections by number, which of those
// sections are percent-encoded, and whether any form was seen.
struct ParameterPieces {
    QString plain;
    QMap<int, QString> sections;
    QSet<int> extendedSections;
    bool found = false;
};

ParameterPieces CollectParameter(const QString& name, const QString& value)
{
    ParameterPieces pieces;
    const QStringList parts = SplitParameters(value);
    // Part 0, the value itself such as a media type, is skipped.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype eq = parts.at(i).indexOf(u'=');
        if (eq < 0)
            continue;
        // Keys are compared in lower case; name must already be lower case, as GetParameter
        // ensures.
        const QString key = parts.at(i).left(eq).trimmed().toLower();
        const QString raw = parts.at(i).mid(eq + 1);
        // With duplicates, the last plain value, or the last section of a number, wins.
        if (key == name) {
            pieces.plain = Unquote(raw);
            pieces.found = true;
        } else if (key.startsWith(name + u'*')) {
            QString section = key.mid(name.size() + 1);
            // "name*" is extended section 0, "name*2*" extended section 2 and "name*1" plain
            // section 1; keys with other text after "*", or numbers outside 0–999, are ignored.
            const bool extended = section.endsWith(u'*') || section.isEmpty();
            if (section.endsWith(u'*'))
                section.chop(1);
            bool ok = true;
            const int number = section.isEmpty() ? 0 : section.toInt(&ok);
            if (!ok || number < 0 || number > 999)
                continue;
            pieces.sections.insert(number, Unquote(raw));
            if (extended)
                pieces.extendedSections.insert(number);
            pieces.found = true;
        }
    }
    return pieces;
}

// Sections are joined in ascending number order, which the QMap keeps.
QString JoinSections(const ParameterPieces& pieces)
{
    // The charset comes from the first section; later extended sections are only
    // percent-encoded.
    QByteArray bytes;
    QString charset;
    for (auto it = pieces.sections.begin(); it != pieces.sections.end(); ++it) {
        QString text = it.value();
        if (pieces.extendedSections.contains(it.key())) {
            // The charset'language' prefix is taken only from the first section, and only when it
            // has two apostrophes; otherwise the whole text is percent-decoded.
            if (it.key() == pieces.sections.firstKey()) {
                const qsizetype q1 = text.indexOf(u'\'');
                const qsizetype q2 = q1 < 0 ? -1 : text.indexOf(u'\'', q1 + 1);
                if (q2 >= 0) {
                    charset = text.left(q1);
                    text = text.mid(q2 + 1);
                }
            }
            bytes += PercentDecode(text);
        } else {
            // Sections that are not extended add their text as UTF-8.
            bytes += text.toUtf8();
        }
    }
    // Example: filename*0*=UTF-8''%C3%A9 and filename*1=.txt give the bytes C3 A9 and ".txt",
    // decoded as UTF-8 to "é.txt".
    return DecodeCharset(bytes, charset);
}

// The lenient search for values that are not well-formed parameter lists.
QString LooseParameter(const QString& name, const QString& value)
{
    qsizetype at = -1;
    // A match counts only when no letter or digit stands before it, so "name" is not found inside
    // "filename"; the character after the match is not checked.
    for (qsizetype from = 0; (at = value.indexOf(name, from, Qt::CaseInsensitive)) >= 0; from = at + 1) {
        if (at == 0 || !value.at(at - 1).isLetterOrNumber())
            break;
    }
    if (at < 0)
        return {};
    // The character right after the name, normally "=", is skipped; when a blank stood there, the
    // "=" is removed next. Example: "filename = \"a b.txt\"" gives "a b.txt".
    QString rest = value.mid(at + name.size() + 1).trimmed();
    if (rest.startsWith(u'='))
        rest = rest.mid(1).trimmed();
    QString result;
    // A quoted value runs to the next quote, or to the end when there is none; an unquoted one
    // runs to the next blank, and a trailing ";" is dropped.
    if (rest.startsWith(u'"')) {
        const qsizetype close = rest.indexOf(u'"', 1);
        result = close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
    } else {
        const qsizetype blank = rest.indexOf(u' ');
        result = blank < 0 ? rest : rest.left(blank);
    }
    if (result.endsWith(u';'))
        result.chop(1);
    return result.trimmed();
}

}  // namespace

QString GetParameter(const QString& name, const QString& value)
{
    const QString key = name.toLower();
    const ParameterPieces pieces = CollectParameter(key, value);
    QString result;
    // RFC 2231 sections win over a plain value, which is decoded for encoded words as
    // NameParameter writes them; the loose search runs only when neither is found.
    if (!pieces.sections.isEmpty())
        result = JoinSections(pieces);
    else if (pieces.found)
        result = DecodeHeaderWords(pieces.plain);
    else
        result = LooseParameter(key, value);
    return BlankControlChars(result);
}

QString GetFirstToken(const QString& value)
{
    // Stops at the first blank or ";": "text/plain; charset=x" gives "text/plain", and a value
    // starting with a blank gives an empty token.
    qsizetype end = 0;
    while (end < value.size() && value.at(end) != u' ' && value.at(end) != u';')
        ++end;
    return value.left(end).trimmed();
}

QString FormatZoneOffset(int minutes)
{
    // Zero counts as "+". Example: -330 gives "-0530".
    const QChar sign = minutes < 0 ? u'-' : u'+';
    const int value = std::abs(minutes);
    return QStringLiteral("%1%2%3").arg(sign).arg(value / 60, 2, 10, QChar(u'0')).arg(value % 60, 2, 10, QChar(u'0'));
}

QString GetTimeZone(const QDateTime& now)
{
    if (!now.isValid())
        return QStringLiteral("GMT");
    // offsetFromUtc is in seconds; an invalid time gives "GMT".
    return FormatZoneOffset(now.offsetFromUtc() / 60);
}

namespace {

// English month abbreviations, used for formatting and, upper-cased, for parsing.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Monday first, matching QDate::dayOfWeek, which runs from 1 for Monday to 7.
constexpr const char* kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Reads the digits at `pos` (after skipping to the first digit) up to the next blank.
std::optional<int> NumberAfter(const QString& text, qsizetype& pos)
{
    // Non-digits, a sign included, are skipped first; the number then runs to the next blank and
    // must be all digits, so "12," fails. pos moves past the word even on failure.
    while (pos < text.size() && !text.at(pos).isDigit())
        ++pos;
    if (pos >= text.size())
        return std::nullopt;
    qsizetype end = text.indexOf(u' ', pos);
    if (end < 0)
        end = text.size();
    bool ok = false;
    const int value = text.mid(pos, end - pos).toInt(&ok);
    pos = end;
    return ok ? std::optional<int>(value) : std::nullopt;
}

QTime ReadTime(QString word)
{
    // A trailing comma is dropped; "hh:mm" and "hh:mm:ss" are accepted, and anything else, or an
    // invalid time, gives midnight.
    if (word.endsWith(u','))
        word.chop(1);
    const QStringList parts = word.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return QTime(0, 0);
    bool okH = false;
    bool okM = false;
    bool okS = true;
    const int h = parts.at(0).toInt(&okH);
    const int m = parts.at(1).toInt(&okM);
    const int s = parts.size() == 3 ? parts.at(2).toInt(&okS) : 0;
    const QTime time(h, m, s);
    return okH && okM && okS && time.isValid() ? time : QTime(0, 0);
}

}  // namespace

QString FormatDate(const QString& zone, const QDateTime& dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    // The day has no leading zero, the year is padded to four digits and the time is hh:mm:ss; the
    // zone is appended only when given.
    QString text = QStringLiteral("%1, %2 %3 %4 %5")
                       .arg(QLatin1String(kWeekdays[d.dayOfWeek() - 1]))
                       .arg(d.day())
                       .arg(QLatin1String(kMonths[d.month() - 1]))
                       .arg(d.year(), 4, 10, QChar(u'0'))
                       .arg(t.toString(QStringLiteral("hh:mm:ss")));
    if (!zone.isEmpty())
        text += u' ' + zone;
    return text;
}

ParsedDate ParseDate(const QString& text)
{
    // Upper-cased so month names match in any case; the first number, after any weekday, is the
    // day, and it must stand as its own word.
    const QString s = StripQuotes(text).toUpper();
    if (s.isEmpty())
        return {};
    qsizetype pos = 0;
    const std::optional<int> day = NumberAfter(s, pos);
    if (!day)
        return {};
    int month = 0;
    qsizetype monthEnd = -1;
    // Months are tried in calendar order, and the first one found anywhere after the day is taken,
    // not the one nearest to it.
    for (int m = 0; m < 12 && month == 0; ++m) {
        const qsizetype at = s.indexOf(QLatin1String(kMonths[m]).toString().toUpper(), pos);
        if (at >= 0) {
            month = m + 1;
            monthEnd = at + 3;
        }
    }
    if (month == 0)
        return {};
    pos = monthEnd;
    std::optional<int> year = NumberAfter(s, pos);
    if (!year)
        return {};
    // Two-digit years 0–50 become 2000–2050 and 51–99 become 1951–1999; other years stay as
    // written.
    if (*year >= 51 && *year <= 99)
        *year += 1900;
    else if (*year >= 0 && *year <= 50)
        *year += 2000;
    // An impossible date, such as day 31 of a 30-day month, gives an invalid result.
    const QDate date(*year, month, *day);
    if (!date.isValid())
        return {};
    // After the year, the first word is the time and the rest is the zone text, kept unparsed.
    const QString rest = s.mid(pos).trimmed();
    const qsizetype blank = rest.indexOf(u' ');
    const QString timeWord = blank < 0 ? rest : rest.left(blank);
    const QString zone = blank < 0 ? QString() : rest.mid(blank + 1).trimmed();
    // The wall-clock time is stored as UTC; the zone stays as text until ToZonedDateTime applies
    // it.
    return {QDateTime(date, ReadTime(timeWord), Qt::UTC), zone};
}

std::optional<int> ZoneOffsetMinutes(const QString& zone)
{
    // Only the first word counts, so "+0000 (UTC)" reads as "+0000".
    const QString word = zone.section(u' ', 0, 0).toUpper();
    if (word.size() == 5 && (word.at(0) == u'+' || word.at(0) == u'-')) {
        bool ok = false;
        const int value = word.mid(1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        // "+0530" reads as 530, giving 5 × 60 + 30 = 330 minutes.
        const int minutes = value / 100 * 60 + value % 100;
        return word.at(0) == u'-' ? -minutes : minutes;
    }
    // Named zones in minutes from UTC; any other name gives no value.
    static const QHash<QString, int> kNamed{
        {"UT", 0}, {"UTC", 0}, {"GMT", 0}, {"Z", 0}, {"EST", -300}, {"EDT", -240},
        {"CST", -360}, {"CDT", -300}, {"MST", -420}, {"MDT", -360}, {"PST", -480}, {"PDT", -420}};
    const auto it = kNamed.find(word);
    if (it == kNamed.end())
        return std::nullopt;
    return it.value();
}

QDateTime ToZonedDateTime(const ParsedDate& date)
{
    if (!date.valid())
        return {};
    // An unknown or missing zone counts as UTC, and the stored wall-clock time is then read at
    // that offset.
    const int offset = ZoneOffsetMinutes(date.zone).value_or(0);
    return QDateTime(date.dateTime.date(), date.dateTime.time(), Qt::OffsetFromUTC, offset * 60);
}

}  // namespace kiv
