#pragma once

#include "mime/mail_address.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace kiv {

// Raw header lines as they arrived, one physical line per entry; continuation lines
// (beginning with a blank or a tab) are entries of their own.
using TmsHeaders = QStringList;

// Header values are cut to this many characters after decoding.
constexpr qsizetype kMaxHeaderText = 255;

// The unfolded, decoded value of the first header of that name (case-insensitive); empty
// when there is none. Control characters other than tab read as blanks.
QString GetHeader(const TmsHeaders& lines, QString name);
// The unfolded value as it stands, neither decoded nor cut (for structured values such as
// Content-Type, whose parameters are decoded one by one). Control characters read as blanks.
QString GetRawHeader(const TmsHeaders& lines, QString name);
// The comma-separated items of every header whose name begins with `name`, decoded.
QStringList GetHeaderList(const TmsHeaders& lines, const QString& name);
// Removes the first header of that name with its continuation lines.
void DeleteHeader(TmsHeaders& lines, QString name);
// Removes every header of that name with its continuation lines.
void DeleteAllHeaders(TmsHeaders& lines, QString name);

// Replaces RFC 2047 encoded words by their text, decoded with the charset they name.
QString DecodeHeaderWords(const QString& text);
// Header text as it is written: unchanged when plain ASCII, else UTF-8 encoded words.
// CR and LF never reach the output.
QString EncodeHeaderText(const QString& text);

QString StripQuotes(const QString& text);
TmsMailAddress ParseAddress(const QString& text);

// A parameter of a structured header value ("charset" of a Content-Type value), RFC 2231
// forms included; empty when missing.
QString GetParameter(const QString& name, const QString& value);
// The media type of a Content-Type value: the text before the first blank or ";".
QString GetFirstToken(const QString& value);

// Dates in the form "Tue, 5 Mar 2002 09:07:03 +0100".
QString FormatZoneOffset(int minutes);
QString GetTimeZone(const QDateTime& now);
QString FormatDate(const QString& zone, const QDateTime& dateTime);

struct ParsedDate {
    QDateTime dateTime;  // the date and time as written (UTC spec, zone not applied)
    QString zone;        // the rest of the text, such as "+0100"
    bool valid() const { return dateTime.isValid(); }
};
ParsedDate ParseDate(const QString& text);
// The offset east of UTC in minutes that a zone text names ("+0100", "GMT", "EST").
std::optional<int> ZoneOffsetMinutes(const QString& zone);
// The parsed date as a point in time, carrying its zone's offset (UTC when unknown).
QDateTime ToZonedDateTime(const ParsedDate& date);

}  // namespace kiv
