/*
 * Tests BodyLines, the line container used for message bodies. It covers splitting text at CRLF,
 * CR and LF, appending strings that contain breaks, list-style access, joining and CRLF output. A
 * final check shows that a million empty lines give a UTF-8 form of one byte per line.
 */
#include "mime/body_lines.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(BodyLinesTest, TextSplitsAtEveryKindOfLineBreak)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    // Each of CRLF, lone CR and lone LF is one break. A final break ends the last line rather than
    // starting an empty one, so "\n" gives one empty line. "\n\r\n" counts as two breaks, an LF
    // then a CRLF.
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\r\nb\n\n", {"a", "", "b", ""}},
        {QString::fromUtf8("Grüße\r\n\r"), {QString::fromUtf8("Grüße"), ""}},
    };
    for (const Case& c : cases) {
        const BodyLines lines = BodyLines::FromText(c.text);
        EXPECT_EQ(lines.toStringList(), c.lines) << c.text.toStdString();
        EXPECT_EQ(lines.size(), c.lines.size());
    }
}

TEST(BodyLinesTest, AppendedLineWithBreaksBecomesSeveralLines)
{
    struct Case {
        QStringList appended;
        QStringList lines;
    };
    // Unlike FromText, an appended string that ends in a break keeps the empty line after it
    // ("a\r\n" gives "a" and ""). An appended empty string is one empty line.
    const Case cases[] = {
        {{""}, {""}},
        {{"a\nb"}, {"a", "b"}},
        {{"a\r\n"}, {"a", ""}},
        {{"x", "", "y\rz"}, {"x", "", "y", "z"}},
    };
    for (const Case& c : cases) {
        BodyLines lines;
        for (const QString& line : c.appended)
            lines.append(line);
        EXPECT_EQ(lines.toStringList(), c.lines) << c.appended.join(u'|').toStdString();
    }
}

TEST(BodyLinesTest, ReadsLinesInAnyOrder)
{
    BodyLines lines{"zero", "", QString::fromUtf8("zwei é"), "three"};
    lines << "four";
    EXPECT_EQ(lines.last(), "four");
    EXPECT_EQ(lines.at(2), QString::fromUtf8("zwei é"));
    EXPECT_EQ(lines.at(1), "");
    EXPECT_EQ(lines.first(), "zero");
    EXPECT_EQ(lines.at(3), "three");
    // value() beyond the end gives a null QString instead of failing.
    EXPECT_EQ(lines.value(5), QString());
    EXPECT_EQ(lines.join(u'\n'), QString::fromUtf8("zero\n\nzwei é\nthree\nfour"));
    EXPECT_EQ(lines.join(QStringLiteral(", ")), QString::fromUtf8("zero, , zwei é, three, four"));
    lines.prepend("first");
    EXPECT_EQ(lines.at(1), "zero");
    EXPECT_EQ(BodyLines{""}.last(), "");
    QByteArray crlf = "head\r\n";
    // Every line is appended as UTF-8 followed by CRLF, the last line included.
    lines.AppendCrLfTo(crlf);
    EXPECT_EQ(crlf, QByteArray("head\r\nfirst\r\nzero\r\n\r\nzwei \xc3\xa9\r\nthree\r\nfour\r\n"));
}

// The UTF-8 form of a million empty lines is a million bytes, and iterating yields every line as
// empty.
TEST(BodyLinesTest, EmptyLinesCostOneByteEach)
{
    const BodyLines lines = BodyLines::FromUtf8(QByteArray(1'000'000, '\n'));
    EXPECT_EQ(lines.size(), 1'000'000);
    EXPECT_EQ(lines.utf8().size(), 1'000'000);
    qsizetype seen = 0;
    for (const QString& line : lines)
        seen += line.isEmpty() ? 1 : 0;
    EXPECT_EQ(seen, 1'000'000);
}

}  // namespace
}  // namespace kiv
