/*
 * Tests the transfer codecs: base64, quoted-printable and uuencode. It covers line-by-line and
 * whole-text decoding, fixed line lengths when encoding, error types and texts for bad input, and
 * linear running time on long input.
 */
#include "mime/codecs.h"
#include "mime/mime_errors.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

// The encoded lines, joined with "|".
QByteArray QPLines(QByteArrayView text)
{
    // chop(2) drops the CRLF that closes the last encoded line, so empty input maps to "" and a
    // single line shows no "|".
    QByteArray out;
    AppendQuotedPrintable(text, out);
    out.chop(2);
    return out.replace("\r\n", "|");
}

TEST(Base64Test, DecodesLinesAndBlocks)
{
    struct Case {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"", ""},
        {"TWFu\r\nTWFu\r\n", "ManMan"},
        {"TWE=\nTWFu", "MaMan"},  // padding ends its own line only
        {"TWF u\t", "Man"},       // blanks added in transit are ignored
        {"TWFuT", "Man"},         // a lone last character yields nothing
        {"TWFuTW", "ManM"},       // a short last group gives what it holds
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeBase64(c.in), c.out) << c.in.constData();
}

TEST(Base64Test, RejectsCharactersOutsideTheAlphabet)
{
    // A character outside the base64 alphabet throws ECodecError with the fixed text checked
    // below.
    try {
        DecodeBase64Line("TW*u");
        FAIL();
    } catch (const ECodecError& error) {
        EXPECT_EQ(error.text(), "Found errors in message encoding!");
    }
}

TEST(Base64Test, EncodesWithPaddingAndFixedLines)
{
    EXPECT_EQ(EncodeBase64Line("Man"), "TWFu");
    EXPECT_EQ(EncodeBase64Line("Ma"), "TWE=");
    EXPECT_EQ(EncodeBase64Line("M"), "TQ==");
    const QByteArray exact(57, 'x');
    const QByteArray lines = EncodeBase64Lines(exact);
    EXPECT_EQ(lines.size(), 76 + 2 + 2);  // one full line, then an empty one
    EXPECT_TRUE(lines.endsWith("\r\n\r\n"));
    // All 256 byte values must survive encoding and decoding.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(DecodeBase64(EncodeBase64Lines(all)), all);
}

TEST(QuotedPrintableTest, EncodesParagraphs)
{
    struct Case {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"", ""},
        {"a\tb=c", "a=09b=3Dc"},
        {"end ", "end "},
        {"caf\xc3\xa9", "caf=C3=A9"},
        {QByteArray(70, 'x'), QByteArray(65, 'x') + "=|" + QByteArray(5, 'x')},
        {"one\r\ntwo", "one|two"},
        {"one\n\ntwo", "one||two"},  // LF-only text keeps its blank line
        {"one\r\n\r\ntwo\r\n", "one||two"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QPLines(c.in), c.out) << c.in.constData();
}

TEST(QuotedPrintableTest, CutsAtTheLastBlankAndCountsEscapes)
{
    // The limit of 66 counts each "=XX" escape as three characters: 100 bytes of 0xE9 become 300
    // escaped characters spread over several lines.
    const QByteArray words = QByteArray("word ").repeated(20);
    for (const QByteArray& line : QPLines(words).split('|'))
        EXPECT_LE(line.size(), 66);
    const QByteArray escaped = QPLines(QByteArray(100, '\xe9'));
    for (const QByteArray& line : escaped.split('|'))
        EXPECT_LE(line.size(), 66);
    // Decoding ends the text with CRLF.
    EXPECT_EQ(DecodeQuotedPrintable(QByteArray(escaped).replace('|', "\r\n")), QByteArray(100, '\xe9') + "\r\n");
}

TEST(QuotedPrintableTest, Decodes)
{
    struct Case {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"a=3Db", "a=b\r\n"},
        {"a=3db", "a=b\r\n"},
        {"soft=\r\nbreak", "softbreak\r\n"},
        {"soft= \r\nbreak", "softbreak\r\n"},  // blanks after the soft break
        {"\r\n", "\r\n"},
        {"=ZZ=4", "=ZZ=4\r\n"},
        {"end\x1a", "end\x1a"},
        {QByteArray(300, 'q'), QByteArray(300, 'q') + "\r\n"},  // no line limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeQuotedPrintable(c.in), c.out) << c.in.constData();
    // On a single line, a trailing "=" is a soft break and is removed.
    EXPECT_EQ(DecodeQPLine("a=41b="), "aAb");
}

TEST(QuotedPrintableTest, StaysLinearOnLongBodies)
{
    // 8 MiB of one byte round-trips; a per-line quadratic cost would show up here as a very long
    // run.
    const QByteArray big(8 * 1024 * 1024, 'a');
    QByteArray encoded;
    AppendQuotedPrintable(big, encoded);
    EXPECT_EQ(DecodeQuotedPrintable(encoded), big + "\r\n");
}

TEST(UUencodeTest, RecognisesBeginLinesAndNames)
{
    struct Case {
        QByteArray line;
        bool begin;
        QByteArray name;
    } cases[] = {
        {"begin 644 photo.jpg", true, "photo.jpg"},
        {"BEGIN 600 \"my file.txt\"", true, "my file.txt"},
        {"begin 64x file", false, ""},
        {"beginning of text", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUUBeginLine(c.line), c.begin) << c.line.constData();
        if (c.begin) {
            EXPECT_EQ(UUFileName(c.line), c.name);
        }
    }
}

TEST(UUencodeTest, RoundTripsAndRejectsLowerCase)
{
    QByteArray data;
    for (int i = 0; i < 45; ++i)
        data += static_cast<char>(i * 7);
    // The length character is 32 + 45 = 77, which is 'M', followed by 60 characters for 45 bytes,
    // 61 in all.
    const QByteArray full = UUEncodeLine(data);
    EXPECT_EQ(full.size(), 61);
    EXPECT_EQ(full.at(0), 'M');
    EXPECT_EQ(UUDecodeLine(full), data);
    for (int n = 1; n < 45; ++n)
        EXPECT_EQ(UUDecodeLine(UUEncodeLine(data.left(n))), data.left(n)) << n;
    // '#' is 32 + 3, so the line holds three bytes. With 'M' the length claims 45, but only what
    // the line holds comes back.
    EXPECT_EQ(UUDecodeLine("#0V%T"), "Cat");
    EXPECT_EQ(UUDecodeLine("M0V%T"), "Cat");  // a short line gives what it holds
    try {
        // Lowercase letters fall outside the uuencode range and throw ECodecError "Invalid
        // Character".
        UUDecodeLine("#abc");
        FAIL();
    } catch (const ECodecError& error) {
        EXPECT_EQ(error.text(), "Invalid Character");
    }
}

}  // namespace
}  // namespace kiv
