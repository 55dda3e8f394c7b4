/*
 * Checks SpellChecker against the installed en_US dictionary and checks dictionary discovery
 * against a folder of empty files. The fixture fails every test in its class when that dictionary
 * is not installed. CheckText skips lines beginning with the quote text and reports each unknown
 * word with its position and length.
 */
#include "compose/spell_checker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
namespace {

QStringList Words(const QList<Misspelling>& found)
{
    QStringList words;
    for (const Misspelling& m : found)
        words.append(m.word);
    return words;
}

class SpellCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QList<SpellDictionary> installed = InstalledDictionaries();
        const std::optional<SpellDictionary> english = PickDictionary(installed, QStringLiteral("en_US"));
        ASSERT_TRUE(english.has_value()) << "hunspell-en-us is not installed";
        ASSERT_EQ(english->language, QStringLiteral("en_US"));
        ASSERT_TRUE(checker.Load(*english));
    }

    SpellChecker checker;
};

TEST_F(SpellCheckerTest, FindsUnknownWordsWithTheirPlaces)
{
    const QString text = QStringLiteral("Hello wrld,\r\nthis is a tezt of 42 things.\nfine");
    // Positions index the original text, CR and LF included, and the number 42 is not reported.
    const QList<Misspelling> found = checker.CheckText(text, QStringLiteral(">"));
    ASSERT_EQ(Words(found), (QStringList{"wrld", "tezt"}));
    for (const Misspelling& m : found)
        EXPECT_EQ(text.mid(m.position, m.length), m.word);
}

TEST_F(SpellCheckerTest, SkipsLinesThatBeginWithTheQuoteText)
{
    struct Case {
        const char* quote;
        const char* text;
        QStringList wrong;
    };
    // A line is skipped when it begins with the quote text, so ">" also skips ">>". "|not" lacks
    // the blank of "| " and is checked. Empty quote text skips nothing.
    const Case cases[] = {
        {">", "> qoted wrng\nmine wrng", {"wrng"}},
        {">", ">> qoted wrng", {}},
        {"| ", "| qoted wrng\n|not wrng", {"wrng"}},
        {"", "> wrng", {"wrng"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Words(checker.CheckText(QString::fromUtf8(c.text), QString::fromUtf8(c.quote))), c.wrong);
    }
}

TEST_F(SpellCheckerTest, SuggestsAndIgnores)
{
    EXPECT_TRUE(checker.Suggest(QStringLiteral("helo")).contains(QStringLiteral("hello")));
    EXPECT_FALSE(checker.Check(QStringLiteral("Kivmailish")));
    // After Ignore, Check accepts the word.
    checker.Ignore(QStringLiteral("Kivmailish"));
    EXPECT_TRUE(checker.Check(QStringLiteral("Kivmailish")));
}

// A hostile line: a word of a million letters is passed over, not looked up.
TEST_F(SpellCheckerTest, PassesOverHugeWords)
{
    // A word of a million letters must be passed over quickly, while the ordinary word after it is
    // still checked.
    const QString text = QString(1'000'000, u'q') + QStringLiteral(" wrng");
    EXPECT_EQ(Words(checker.CheckText(text, {})), QStringList{"wrng"});
}

TEST(SpellDictionaries, OffersEachInstalledPairByLanguageName)
{
    QTemporaryDir dir;
    // xx_only has no .dic, so only two pairs are found, listed in order of display name.
    for (const char* file : {"de_DE.aff", "de_DE.dic", "fr.aff", "fr.dic", "xx_only.aff"}) {
        QFile f(QDir(dir.path()).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QList<SpellDictionary> found = InstalledDictionaries(dir.path());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].name, QStringLiteral("French"));
    EXPECT_EQ(found[1].name, QStringLiteral("German (Germany)"));
    // Without an exact match, a dictionary of the same base language is chosen. Failing that, the
    // first dictionary in the list is chosen, and an empty list gives nothing.
    EXPECT_EQ(PickDictionary(found, QStringLiteral("de_AT"))->language, QStringLiteral("de_DE"));
    EXPECT_EQ(PickDictionary(found, QStringLiteral("fr_CA"))->language, QStringLiteral("fr"));
    EXPECT_EQ(PickDictionary(found, QStringLiteral("it_IT"))->language, QStringLiteral("fr"));
    EXPECT_FALSE(PickDictionary({}, QStringLiteral("en_US")).has_value());
}

}  // namespace
}  // namespace kiv
