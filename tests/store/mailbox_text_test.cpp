/*
 * Table tests for the text helpers that pick apart address and header lines, strip blank lines
 * from messages, and set a single header while refusing line breaks.
 */
#include "store/mailbox_text.h"

#include <gtest/gtest.h>

using namespace kiv;

struct ValueCase {
    const char* input;
    const char* expected;
};

class AddressHelpers : public ::testing::Test {
protected:
    // Each input goes through the helper as UTF-8, and the failing input is printed with the
    // error.
    static void Check(QString (*helper)(const QString&), std::initializer_list<ValueCase> cases)
    {
        for (const ValueCase& c : cases)
            EXPECT_EQ(helper(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
    }
};

TEST_F(AddressHelpers, ExtractAddress)
{
    // The address is taken from angle brackets when there are any, comments in parentheses are
    // dropped, and the result is trimmed and lower-cased.
    Check(ExtractAddress, {{"", ""},
                           {"John Doe <John.Doe@Example.COM>", "john.doe@example.com"},
                           {"jd@example.com (John Doe)", "jd@example.com"},
                           {"\"Doe, John\" <JD@x.org> (work)", "jd@x.org"},
                           {"  plain@x.org ", "plain@x.org"}});
}

TEST_F(AddressHelpers, ExtractName)
{
    Check(ExtractName, {{"", ""},
                        {"jd@example.com", ""},
                        {"\"Doe, John\" <jd@example.com>", "Doe, John"},
                        {"John Doe <jd@example.com>", "John Doe"}});
}

TEST_F(AddressHelpers, TrimSpecial)
{
    // The cases show that a trailing comma is kept when the value holds another comma.
    Check(TrimSpecial, {{"\"quoted\"", "quoted"},
                        {"a, b,", "a, b,"},
                        {"only;", "only"},
                        {"end,", "end"},
                        {"", ""}});
}

TEST_F(AddressHelpers, QuotedAndBracketedParts)
{
    // For an unclosed quote, StripQuoted removes just the lone quote. For an unclosed bracket,
    // StripBracketed drops the rest of the line, and ExtractBracketed and ExtractQuoted return
    // empty.
    Check(StripQuoted, {{"\"Name\" <a@b>", " <a@b>"}, {"no quotes", "no quotes"}, {"one \" quote", "one  quote"}});
    Check(StripBracketed, {{"Name <a@b> x", "Name  x"}, {"Name <open", "Name "}});
    Check(ExtractBracketed, {{"<a@b>", "a@b"}, {"<>", ""}, {"<a", ""}});
    Check(ExtractQuoted, {{"\"abc\"", "abc"}, {"\"\"", ""}, {"x\"y", ""}});
}

TEST(HeaderValue, StripsTheNameAndTrims)
{
    // The header name matches without case, the last match wins, and a missing header gives an
    // empty value.
    const QByteArrayList lines{"From someone", "Subject:Hi", "X-Other: 1", "subject:  Again  "};
    EXPECT_EQ(HeaderValue(QByteArray("Subject:"), lines.mid(0, 2)), "Hi");
    EXPECT_EQ(HeaderValue(QByteArray("Subject:"), lines), "Again");  // the last one wins
    EXPECT_EQ(HeaderValue(QByteArray("Date:"), lines), "");
    EXPECT_EQ(HeaderValue(QStringLiteral("x-other:"), QStringList{"X-Other:7"}), QStringLiteral("7"));
}

TEST(ChangeSingleHeader, ReplacesEveryMatchOrInsertsBeforeTheLastHeaderLine)
{
    // The leading blank line does not end the headers. The body line containing "Status:" stays
    // untouched, and both matching headers take the given name spelling.
    QByteArrayList lines{"", "From: a", "Status: U", "status: R", "", "body Status: x"};
    ASSERT_TRUE(ChangeSingleHeader(QByteArray("Status:"), QByteArray("RW"), lines));
    EXPECT_EQ(lines, (QByteArrayList{"", "From: a", "Status: RW", "Status: RW", "", "body Status: x"}));

    // A new header is placed before the last header line.
    QByteArrayList fresh{"From: a", "Subject: s", "", "body"};
    ASSERT_TRUE(ChangeSingleHeader(QByteArray("X-Mark:"), QByteArray("2"), fresh));
    EXPECT_EQ(fresh, (QByteArrayList{"From: a", "X-Mark: 2", "Subject: s", "", "body"}));
}

TEST(ChangeSingleHeader, RefusesLineBreaksAndEmptyMessages)
{
    QByteArrayList lines{"From: a", "", "body"};
    const QByteArrayList before = lines;
    QString error;
    // A value or name with a line break is refused with an error and leaves the lines unchanged,
    // and a message of only blank lines is refused too.
    EXPECT_FALSE(ChangeSingleHeader(QByteArray("Subject:"), QByteArray("x\r\nBcc: evil@x"), lines, &error));
    EXPECT_FALSE(ChangeSingleHeader(QByteArray("X-A\n:"), QByteArray("x"), lines));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(lines, before);
    QByteArrayList empty{"", ""};
    EXPECT_FALSE(ChangeSingleHeader(QByteArray("Subject:"), QByteArray("x"), empty));
    QStringList text{"Subject: a"};
    EXPECT_FALSE(ChangeSingleHeader(QStringLiteral("Subject:"), QStringLiteral("a\nb"), text));
}

TEST(ExtractHeaders, SplitsAtTheFirstBlankLine)
{
    // Blank and whitespace-only lines above the headers are skipped. The whitespace-only line
    // after them ends the headers and stays in the body.
    QByteArrayList lines{"", " ", "From: a", "To: b", "  ", "body", ""};
    QByteArrayList headers;
    ExtractHeaders(headers, lines);
    EXPECT_EQ(headers, (QByteArrayList{"From: a", "To: b"}));
    EXPECT_EQ(lines, (QByteArrayList{"  ", "body", ""}));
}

TEST(MessageLines, StripTopAndBottom)
{
    // StripMsgTop removes leading blank lines, and StripMsgBottom removes trailing blank and "."
    // lines.
    QByteArrayList lines{"", "", "a", "", ".", ""};
    StripMsgTop(lines);
    StripMsgBottom(lines);
    EXPECT_EQ(lines, QByteArrayList{"a"});
    QByteArrayList blank{"", ""};
    StripMsgTop(blank);
    // A list of only blank lines keeps one.
    EXPECT_EQ(blank.size(), 1);
}

TEST(SingleLineText, TurnsControlCharactersIntoBlanks)
{
    // Each control character becomes one space, so CR LF turns into two spaces.
    EXPECT_EQ(SingleLineText(QStringLiteral("a\r\nb\tc\x1b")), QStringLiteral("a  b c "));
}
