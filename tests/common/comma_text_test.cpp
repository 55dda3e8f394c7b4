/*
 * Checks kiv::ToCommaText and kiv::FromCommaText: the parameterised cases must convert exactly in
 * both directions, and the single tests cover input only the reader meets.
 */
#include "common/comma_text.h"

#include <gtest/gtest.h>

using kiv::FromCommaText;
using kiv::ToCommaText;

struct CommaCase {
    QStringList values;
    QString text;
};

// Lets gtest print a case as its text in failure output.
void PrintTo(const CommaCase& c, std::ostream* os)
{
    *os << c.text.toStdString();
}

class CommaTextRoundTrip : public testing::TestWithParam<CommaCase> {};

TEST_P(CommaTextRoundTrip, WritesAndReadsBack)
{
    EXPECT_EQ(ToCommaText(GetParam().values), GetParam().text);
    EXPECT_EQ(FromCommaText(GetParam().text), GetParam().values);
}

// A value with a blank, comma, quote or tab is quoted, and a quote inside it is doubled. An empty
// value shows as nothing between two commas.
INSTANTIATE_TEST_SUITE_P(Cases, CommaTextRoundTrip,
    testing::Values(CommaCase{{"a", "b"}, "a,b"},
                    CommaCase{{"with blank", "x"}, "\"with blank\",x"},
                    CommaCase{{"say \"hi\""}, "\"say \"\"hi\"\"\""},
                    CommaCase{{"a,b", "c"}, "\"a,b\",c"},
                    CommaCase{{"tab\there"}, "\"tab\there\""},
                    CommaCase{{"a", "", "b"}, "a,,b"},
                    CommaCase{{}, ""}));

TEST(CommaText, BlanksSeparateUnquotedValues)
{
    EXPECT_EQ(FromCommaText("  one two , three"), (QStringList{"one", "two", "three"}));
}

TEST(CommaText, NulSeparatesLikeABlank)
{
    EXPECT_EQ(FromCommaText(QString("a") + QChar(0) + "b,c"), (QStringList{"a", "b", "c"}));
    // A lone NUL is only a separator, so it yields no values.
    EXPECT_EQ(FromCommaText(QString(QChar(0))), QStringList());
}

TEST(CommaText, UnterminatedQuoteKeepsTheRest)
{
    // The quote is never closed, so the rest of the text, comma included, is one value.
    EXPECT_EQ(FromCommaText("\"open, end"), (QStringList{"open, end"}));
}
