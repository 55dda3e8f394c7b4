/*
 * Checks the header helpers against fixed inputs: unfolding and cleaning of header values,
 * encoded-word decoding in several charsets, encoding back into UTF-8 words, recipient-list
 * splitting, header deletion, address and parameter parsing, reply-word splitting, and date
 * formatting and parsing. Most tests run a table of cases through one function and stream the
 * input after each expectation, so a failure names its row. Several rows pin down malformed input:
 * an unknown charset, a bad base64 word or an unclosed bracket each has a fixed expected result.
 */
#include "mime/header_routines.h"
#include "mime/reply_words.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(GetHeaderTest, UnfoldsDecodesAndCleans)
{
    // The second entry starts with spaces, so it continues Subject. X-Short has no space after its
    // colon. The X-Ctl literal is split in two so that the b is not read as part of the \x01 hex
    // escape.
    const TmsHeaders lines{"Subject: first", "  second", "X-Short:value", "From: a@b",
                           "X-Ctl: a\x01" "b", "X-Long: " + QString(300, 'x')};
    // The lookup ignores case and takes the name with or without a colon. The folded line is
    // joined with one space, giving "first second".
    EXPECT_EQ(GetHeader(lines, "subject"), "first second");
    EXPECT_EQ(GetHeader(lines, "X-Short:"), "value");
    // The control byte between a and b comes back as a space.
    EXPECT_EQ(GetHeader(lines, "X-Ctl"), "a b");
    // A missing header, or an empty list as on the test's last line, gives an empty string.
    EXPECT_EQ(GetHeader(lines, "To"), "");
    // The 300-character value is cut to 255.
    EXPECT_EQ(GetHeader(lines, "X-Long").size(), 255);
    EXPECT_EQ(GetHeader({}, "From"), "");
}

// The cut to 255 must come after decoding: the raw line is 8 + 60 × 21 = 1268 characters, but the
// decoded value is 60 × 3 = 180, so it fits whole.
TEST(GetHeaderTest, DecodesEncodedWordsBeforeCutting)
{
    // Sixty encoded Cyrillic words are far longer than 255 characters as sent.
    QString subject = "Subject:";
    for (int i = 0; i < 60; ++i)
        subject += " =?utf-8?B?0J/RgNC4?=";
    const QString value = GetHeader({subject}, "Subject");
    EXPECT_EQ(value, QString::fromUtf8("При").repeated(60));
}

TEST(DecodeHeaderWordsTest, Charsets)
{
    // Rows cover: the Q form and the B form; an underscore read as a space; whitespace between two
    // adjacent encoded words dropped, giving "a bc", while plain text between words is kept; an
    // unknown charset that still gives "café" from either the UTF-8 or the single-byte bytes; a
    // trailing "=?" left alone; a base64 word with a bad character returned unchanged.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"=?iso-8859-1?q?caf=E9?=", "café"},
        {"=?UTF-8?B?Y2Fmw6k=?=", "café"},
        {"=?koi8-r?B?8NLJ?=", "При"},
        {"=?windows-1251?Q?=CF=F0=E8?=", "При"},
        {"=?iso-2022-jp?B?GyRCJEskWyRzGyhC?=", "にほん"},
        {"=?utf-8?q?a_b?= =?utf-8?q?c?=", "a bc"},
        {"=?utf-8?B?w6k=?= plain =?utf-8?B?w6k=?=", "é plain é"},
        {"=?utf-8?B?4oI=?==?utf-8?B?rA==?=", "€"},  // a character split over two words
        {"=?utf-8?q?=41?=", "A"},
        {"ends with =?", "ends with =?"},
        {"=?bogus?Q?caf=C3=A9?=", "café"},
        {"=?bogus?Q?caf=E9?=", "café"},
        {"=?utf-8?B?bad*?=", "=?utf-8?B?bad*?="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeHeaderWords(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// A decoder that searched again from each "=?" would take quadratic time on these inputs.
TEST(DecodeHeaderWordsTest, LongHostileHeadersTakeLinearTime)
{
    // 200000 openers that never form a valid word must come back untouched.
    const QString hostile = QString("=?a?B?*").repeated(200000) + "?=";
    EXPECT_EQ(DecodeHeaderWords(hostile), hostile);
    const QString many = QString("=?utf-8?q?a?= ").repeated(100000);
    // The spaces between adjacent encoded words are dropped, so only the space after the last word
    // survives.
    EXPECT_EQ(DecodeHeaderWords(many), QString(100000, 'a') + " ");
}

TEST(ReplyWordsTest, SplitsServerReplies)
{
    // Word 1 is the first word after the status token. With true only that word is returned; with
    // false the rest of the line from it.
    EXPECT_EQ(GetReplyWord("+OK 2 320", 1, true), "2");
    EXPECT_EQ(GetReplyWord("+OK 2 320", 1, false), "2 320");
    // A word index past the end gives an empty string.
    EXPECT_EQ(GetReplyWord("+OK", 1, true), "");
    EXPECT_EQ(GetReplyNumber("+OK 2 320", 2), 320);
    // A word that is not a number gives -1.
    EXPECT_EQ(GetReplyNumber("+OK two", 1), -1);
}

TEST(EncodeHeaderTextTest, AsciiStaysNonAsciiBecomesUtf8Words)
{
    EXPECT_EQ(EncodeHeaderText("Hello"), "Hello");
    // CR and LF each become a space, so the value cannot start a new header line.
    EXPECT_EQ(EncodeHeaderText("a\r\nBcc: x"), "a  Bcc: x");
    const QString text = QString::fromUtf8("Grüße aus Köln, 東京 und 🎉").repeated(5);
    const QString encoded = EncodeHeaderText(text);
    EXPECT_TRUE(encoded.startsWith("=?UTF-8?B?"));
    EXPECT_EQ(DecodeHeaderWords(encoded), text);
    // Each encoded word, split at spaces, must keep within the 75-character limit of RFC 2047.
    for (const QString& word : encoded.split(' '))
        EXPECT_LE(word.size(), 75);
}

TEST(GetHeaderListTest, SplitsOutsideQuotesAndJoinsFoldedLines)
{
    // "Topic" begins with "To" but must not match. The CC value ends in a comma and goes on in a
    // folded line whose quoted name holds a colon. A later lowercase cc header is merged into the
    // same list.
    const TmsHeaders lines{"To: \"Doe, John\" <john@x.org>, jane@x.org", "Topic: not a recipient",
                           "CC: a@x.org,", "  \"B: c\" <b@x.org>", "cc: d@x.org"};
    // The comma inside the quoted name does not split the address.
    EXPECT_EQ(GetHeaderList(lines, "TO"), QStringList({"\"Doe, John\" <john@x.org>", "jane@x.org"}));
    EXPECT_EQ(GetHeaderList(lines, "CC"), QStringList({"a@x.org", "\"B: c\" <b@x.org>", "d@x.org"}));
    EXPECT_EQ(GetHeaderList(lines, "cc:").size(), 3);
}

TEST(DeleteHeaderTest, RemovesFirstOrAllWithContinuations)
{
    TmsHeaders lines{"Status: U", " more", "X-A: 1", "status: R"};
    // Only the first match is removed, along with its continuation line; the later "status: R"
    // stays.
    DeleteHeader(lines, "Status");
    EXPECT_EQ(lines, TmsHeaders({"X-A: 1", "status: R"}));
    lines = {"Status: U", " more", "X-A: 1", "status: R"};
    DeleteAllHeaders(lines, "Status:");
    EXPECT_EQ(lines, TmsHeaders({"X-A: 1"}));
}

TEST(ParseAddressTest, Forms)
{
    // Rows cover a quoted name before an address in angle brackets and a name in parentheses after
    // the address. An unclosed angle bracket leaves the whole input as the name with no address. A
    // bare address has no name, and an unclosed parenthesis keeps just "x" as the address.
    struct Case {
        const char* in;
        const char* name;
        const char* address;
    } cases[] = {
        {"\"John Doe\" <john@x.org>", "John Doe", "john@x.org"},
        {"john@x.org (John Doe)", "John Doe", "john@x.org"},
        {"John <john@x.org", "John <john@x.org", ""},
        {"john@x.org", "", "john@x.org"},
        {"x(", "", "x"},
    };
    for (const Case& c : cases) {
        const TmsMailAddress a = ParseAddress(c.in);
        EXPECT_EQ(a.Name, c.name) << c.in;
        EXPECT_EQ(a.Address, c.address) << c.in;
    }
}

TEST(GetParameterTest, PlainQuotedAndRfc2231)
{
    // Rows show that "name" does not match "filename". Inside quotes, a semicolon and a
    // backslash-escaped quote are kept. RFC 2231 values are read with charset and percent escapes,
    // and continuation parts mix encoded and quoted pieces. An encoded word inside a quoted value
    // is decoded, a control byte becomes a space, and a parameter is found without a semicolon
    // before it.
    struct Case {
        const char* name;
        const char* value;
        const char* out;
    } cases[] = {
        {"charset", "text/plain; charset=\"UTF-8\"", "UTF-8"},
        {"charset", "text/plain;charset=us-ascii;format=flowed", "us-ascii"},
        {"name", "application/pdf; filename=\"a.pdf\"", ""},
        {"boundary", "multipart/mixed; boundary=\"a;b\\\"c\"", "a;b\"c"},
        {"filename", "attachment; filename*=UTF-8''%E2%82%AC%20rate.pdf", "€ rate.pdf"},
        {"filename", "attachment; filename*0*=iso-8859-1''caf%E9; filename*1=\" au lait.txt\"",
         "café au lait.txt"},
        {"name", "image/png; name=\"=?utf-8?B?w6kucG5n?=\"", "é.png"},
        {"name", "image/png; name=\"a\x01.png\"", "a .png"},
        {"name", "text/plain name=loose.txt", "loose.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetParameter(c.name, QString::fromUtf8(c.value)), QString::fromUtf8(c.out)) << c.value;
    EXPECT_EQ(GetFirstToken("text/html; charset=x"), "text/html");
    // The first token stops at the semicolon with or without a following space.
    EXPECT_EQ(GetFirstToken("text/plain;charset=x"), "text/plain");
}

TEST(DateTest, FormatsAndParses)
{
    const QDateTime when(QDate(2002, 3, 5), QTime(9, 7, 3), Qt::UTC);
    // The zone text is written as given, and the day of the month has no leading zero.
    EXPECT_EQ(FormatDate("+0100", when), "Tue, 5 Mar 2002 09:07:03 +0100");
    // The argument is in minutes: -60 gives "-0100", and 330 gives "+0530".
    EXPECT_EQ(FormatZoneOffset(-60), "-0100");
    EXPECT_EQ(FormatZoneOffset(330), "+0530");
    EXPECT_EQ(FormatZoneOffset(0), "+0000");
    // An offset of -18000 seconds is -5 hours, so the zone is "-0500".
    EXPECT_EQ(GetTimeZone(QDateTime(QDate(2002, 3, 5), QTime(9, 0), Qt::OffsetFromUTC, -18000)), "-0500");

    // The parsed dateTime holds the clock time as written, marked UTC, with the zone kept apart as
    // text. Rows show two-digit years 02 and 99 read as 2002 and 1999, a quoted date keeping its
    // "(EST)" comment in the zone, a date with a bad time falling back to midnight, and an
    // impossible date, an empty string or no date at all giving a null QDateTime.
    struct Case {
        const char* in;
        QDateTime when;
        const char* zone;
    } cases[] = {
        {"Tue, 5 Mar 02 09:07:03 +0100", when, "+0100"},
        {"Fri, 5 Mar 99 09:07:03 +0100", QDateTime(QDate(1999, 3, 5), QTime(9, 7, 3), Qt::UTC), "+0100"},
        {"\"5 Mar 2002 09:07:03 -0500 (EST)\"", when, "-0500 (EST)"},
        {"5 Mar 2002 bad", QDateTime(QDate(2002, 3, 5), QTime(0, 0), Qt::UTC), ""},
        {"no date here", QDateTime(), ""},
        {"31 Feb 2002 10:00:00", QDateTime(), ""},
        {"", QDateTime(), ""},
    };
    for (const Case& c : cases) {
        const ParsedDate parsed = ParseDate(c.in);
        EXPECT_EQ(parsed.dateTime, c.when) << c.in;
        EXPECT_EQ(parsed.zone, c.zone) << c.in;
    }
    // ToZonedDateTime applies the named zone EST as -5 hours, so 09:07:03 local is 14:07:03 UTC.
    const QDateTime zoned = ToZonedDateTime(ParseDate("Tue, 5 Mar 2002 09:07:03 EST"));
    EXPECT_EQ(zoned.offsetFromUtc(), -5 * 3600);
    EXPECT_EQ(zoned.toUTC().time(), QTime(14, 7, 3));
}

}  // namespace
}  // namespace kiv
