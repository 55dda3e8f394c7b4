/*
 * Checks kiv::ParseAddresses and kiv::ResolveAddresses, which split a recipient field into entries
 * at commas, semicolons and line breaks outside quotes and angle brackets, trim blanks and drop
 * empty entries. A NicknameSeam supplies a nickname lookup, plus a choose callback for when a
 * lookup yields more than one match.
 */
#include "compose/address_parsing.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(ParseAddressesTest, SplitsOnlyOutsideQuotesAndBrackets)
{
    const struct {
        const char* text;
        QStringList entries;
    } cases[] = {
        {"", {}},
        {" ,; \r\n ", {}},
        {"a@x", {"a@x"}},
        {"a@x,,;;\r\n\r\n b@x", {"a@x", "b@x"}},
        {"\"Doe, John\" <j@x>", {"\"Doe, John\" <j@x>"}},
        {"\"Doe; John\" <j@x>; k@x", {"\"Doe; John\" <j@x>", "k@x"}},
        {"John <j,x@y>, k@x", {"John <j,x@y>", "k@x"}},
        {"  padded@x  \n\tnext@x\t", {"padded@x", "next@x"}},
        {"\"open, quote <a@x>, b@x", {"\"open, quote <a@x>, b@x"}},
    };
    // A quote that is never closed holds the rest of the text as one entry.
    for (const auto& c : cases)
        EXPECT_EQ(ParseAddresses(QString::fromUtf8(c.text)), c.entries) << c.text;
}

TEST(ParseAddressesTest, NicknamesGoThroughTheSeam)
{
    QStringList asked;
    NicknameSeam seam;
    seam.lookup = [](const QString& nickname) -> QStringList {
        if (nickname == QStringLiteral("team"))
            return {QStringLiteral("a@x, \"B, b\" <b@x>")};
        if (nickname == QStringLiteral("two"))
            return {QStringLiteral("one@x"), QStringLiteral("other@x")};
        return {};
    };
    std::optional<QString> answer;
    seam.choose = [&](const QString& nickname, const QStringList& matches) {
        asked << nickname + u'=' + matches.join(u'|');
        return answer;
    };
    // A single match is itself split into addresses, and a name that no lookup matches stays as
    // typed.
    EXPECT_EQ(ParseAddresses(QStringLiteral("team; nobody"), seam),
              (QStringList{"a@x", "\"B, b\" <b@x>", "nobody"}));
    EXPECT_EQ(ParseAddresses(QStringLiteral("two"), seam), QStringList{"two"});  // no choice: as typed
    answer = QStringLiteral("other@x");
    // ResolveAddresses uses the chosen match and joins the entries with ", ". The asked list shows
    // that choose ran once per call for "two".
    EXPECT_EQ(ResolveAddresses(QStringLiteral("two,c@x"), seam), QStringLiteral("other@x, c@x"));
    EXPECT_EQ(asked, (QStringList{"two=one@x|other@x", "two=one@x|other@x"}));
}

TEST(ParseAddressesTest, HostileTextStaysLinear)
{
    const QString separators = QString(200000, u',');
    EXPECT_TRUE(ParseAddresses(separators).isEmpty());
    const QString quotes = u'"' + QString(200000, u'a') + QStringLiteral(",b");
    EXPECT_EQ(ParseAddresses(quotes).size(), 1);
}

}  // namespace
}  // namespace kiv
