#include "view/decode_entities.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(DecodeEntitiesTest, Table)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"R&D", "R&D"},                        // a name not in the table is kept whole
        {"R&D;", "R&D;"},
        {"&Dagger; &dagger", "‡ †"},           // names are whole and case counts
        {"&amp;&lt;&gt;&quot;", "&<>\""},
        {"a &amp b", "a & b"},                 // the ";" is optional
        {"&ampx", "&ampx"},                    // but the name must end there
        {"&eacute;t&eacute;", "été"},
        {"&Aelig;&AElig;&aelig;", "ÆÆæ"},
        {"&frac12;&sup2;&sup2x", "½²²x"},
        {"&amp2 &lt3", "&2 <3"},                 // digits after a name that has none
        {"&sup &sup4", "&sup &sup4"},
        {"&euro;&hellip;&trade;&oline;", "€…™‾"},
        {"&#65;&#66&#x43;&#X44;&#x65", "ABCDe"},
        {"&#128;&#150;&#153;&#159;", "€–™Ÿ"},  // Windows-1252 codes
        {"&#129;&#0;&#xD800;&#1114112;", "&#129;&#0;&#xD800;&#1114112;"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"&#;&#x;&;&", "&#;&#x;&;&"},
        {"&#233;&#x1F600;", "é😀"},
        {"no references", "no references"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeEntities(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(DecodeEntitiesTest, LongRunsStayLinear)
{
    const QString digits = QStringLiteral("&#") + QString(5'000'000, u'9');
    EXPECT_EQ(DecodeEntities(digits), digits);
    const QString letters = QStringLiteral("&") + QString(5'000'000, u'a');
    EXPECT_EQ(DecodeEntities(letters), letters);
    const QString amps = QString(5'000'000, u'&');
    EXPECT_EQ(DecodeEntities(amps), amps);
}

}  // namespace
}  // namespace kiv
