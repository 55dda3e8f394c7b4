/*
 * Checks placeholder expansion against files written into a fresh temporary folder and a fixed
 * context, so dates, account values and file contents give exact expected strings. SetUp writes
 * the sample files and builds the context from the folder path, which is where relative file names
 * in placeholders are looked up. The table test runs account, text and subject through
 * ExpandPlaceholders. Other tests cover the message values, random line choice, the file read
 * limit, long inputs and path forms. The last test checks that FilePlaceholder output expands back
 * to the file it names.
 */
#include "compose/placeholders.h"

#include "compose/compose_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

namespace kiv {
namespace {

class PlaceholdersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(test::WriteFile(Path("one.txt"), "Only line\r\n"));
        ASSERT_TRUE(test::WriteFile(Path("three.txt"), "one\r\ntwo\r\nthree\r\n"));
        // Holds placeholders itself and is expected back unexpanded, which shows that file
        // contents are inserted as plain text.
        ASSERT_TRUE(test::WriteFile(Path("nested.txt"), "%date% %file%:\"three.txt\""));
        ASSERT_TRUE(test::WriteFile(Path("quotes.txt"), "first\r\nsecond\r\nthird\r\nfourth\r\n"));
        context_ = test::FixedContext(dir_.path());
    }

    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
    PlaceholderContext context_;
};

struct ExpandCase {
    const char* account;
    const char* text;
    const char* subject;
    const char* expected;
};

TEST_F(PlaceholdersTest, ExpandsEachRule)
{
    // The cases show that a missing file leaves its bare name and that a name with no closing
    // quote drops the rest of the text. %file% joins lines with \n unless the text itself holds
    // \r\n, and placeholder names ignore case. An unknown account keeps %account% but blanks the
    // other account values. The subject is inserted without being expanded again, and a lone %, an
    // unknown name or a doubled %% stays as typed.
    const ExpandCase cases[] = {
        {"Work", "%random%:\"one.txt\" - said he", "", "Only line - said he"},
        {"Work", "%random%:\"missing.txt\" after", "", "missing.txt after"},
        {"Work", "before %random%:\"one.txt and the rest", "", "before "},
        {"Work", "Begin %file%:\"three.txt\" end", "", "Begin one\ntwo\nthree end"},
        {"Work", "x\r\nBegin %FILE%:\"three.txt\" end\r\n", "", "x\r\nBegin one\r\ntwo\r\nthree end\r\n"},
        {"Work", "[%file%:\"missing.txt\"]", "", "[missing.txt]"},
        {"Work", "%DATE% %Time% %day%", "", "05/03/2024 14:07:09 Tuesday"},
        {"Work", "%dateandtime%", "", "05/03/2024 14:07:09"},
        {"Work", "%fullname% <%email%> %tag% %account%", "", "Ann Lee <Ann@Example.org> Sales Work"},
        {"", "[%account%][%fullname%][%email%]", "", "[][][]"},
        {"Nobody", "[%account%][%fullname%]", "", "[Nobody][]"},
        {"Work", "Re: %subject%", "%subject% and %file%:\"three.txt\"", "Re: %subject% and %file%:\"three.txt\""},
        {"Work", "%file%:\"nested.txt\"", "", "%date% %file%:\"three.txt\""},
        {"Work", "Hi %fullname%\r\n", "", "Hi Ann Lee"},
        {"Work", "a\r\nb\r\n", "", "a\r\nb\r\n"},
        {"Work", "100% %unknown% %%date%", "", "100% %unknown% %05/03/2024"},
    };
    for (const ExpandCase& c : cases) {
        EXPECT_EQ(ExpandPlaceholders(context_, QString::fromUtf8(c.account), QString::fromUtf8(c.text), {}, {},
                                     QString::fromUtf8(c.subject)),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST_F(PlaceholdersTest, FillsTheMessageValuesPassedIn)
{
    // The arguments after the text fill %sender%, %to%, %subject%, %sent% and %from% in that
    // order, as the expected string pairs them.
    EXPECT_EQ(ExpandPlaceholders(context_, {}, QStringLiteral("%sender%|%to%|%subject%|%sent%|%from%"),
                                 QStringLiteral("Bob"), QStringLiteral("ann@x"), QStringLiteral("Hi"),
                                 QStringLiteral("Mon, 4 Mar 2024"), QStringLiteral("bob@x")),
              QStringLiteral("Bob|ann@x|Hi|Mon, 4 Mar 2024|bob@x"));
}

TEST_F(PlaceholdersTest, RandomLinesComeFromTheFileAndVary)
{
    // A fixed seed makes the draws repeat from run to run; the context holds only a pointer, so
    // this local generator must outlive every call below.
    QRandomGenerator seeded(7);
    context_.random = &seeded;
    const QSet<QString> lines{QStringLiteral("first!"), QStringLiteral("second!"), QStringLiteral("third!"),
                              QStringLiteral("fourth!")};
    QSet<QString> seen;
    // Each result must be a whole file line plus the literal "!", and more than one distinct line
    // across 40 draws shows the choice varies.
    for (int i = 0; i < 40; ++i) {
        const QString line = ExpandPlaceholders(context_, {}, QStringLiteral("%random%:\"quotes.txt\"!"));
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        seen.insert(line);
    }
    EXPECT_GT(seen.size(), 1);
}

TEST_F(PlaceholdersTest, ReadsAtMostTheLimitOfAFile)
{
    const QByteArray line(999, 'x');
    QByteArray big;
    // Lines of 999 letters go past three times the limit, so every read stops well inside the
    // file.
    while (big.size() <= 3 * kMaxPlaceholderFileBytes)
        big += line + "\r\n";
    ASSERT_TRUE(test::WriteFile(Path("big.txt"), big));
    const QString text = QStringLiteral("%file%:\"big.txt\" ").repeated(5);
    const QString expanded = ExpandPlaceholders(context_, {}, text);
    // Each of the five pieces may hold at most the limit plus its trailing blank; the lower bound
    // allows two lines of slack per piece.
    EXPECT_LE(expanded.size(), 5 * (kMaxPlaceholderFileBytes + 1));
    EXPECT_GT(expanded.size(), 5 * (kMaxPlaceholderFileBytes - 2 * line.size()));
    EXPECT_FALSE(expanded.contains(QStringLiteral("%file%")));
}

TEST_F(PlaceholdersTest, ManyPlaceholdersOnOneLineExpandInOnePass)
{
    // With 100,000 repeats, expansion that rescans the whole text for each placeholder would be
    // far too slow; the % after %DAY% must also survive as a literal.
    const QString text = QStringLiteral("%file%:\"three.txt\"%DAY%%").repeated(100'000);
    const QString expanded = ExpandPlaceholders(context_, {}, text);
    EXPECT_EQ(expanded, QStringLiteral("one\ntwo\nthreeTuesday%").repeated(100'000));
}

TEST_F(PlaceholdersTest, RelativeNamesMayUseBackslashesAndAbsoluteNamesStand)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(test::WriteFile(Path("sub/inner.txt"), "inner"));
    EXPECT_EQ(ExpandPlaceholders(context_, {}, QStringLiteral("%file%:\"sub\\inner.txt\"")), QStringLiteral("inner"));
    const QString absolute = QStringLiteral("%file%:\"") + Path("sub/inner.txt") + u'"';
    EXPECT_EQ(ExpandPlaceholders(context_, {}, absolute), QStringLiteral("inner"));
}

TEST_F(PlaceholdersTest, FilePlaceholdersNameProgramFolderFilesAlone)
{
    const QString folder = dir_.path();
    const QString inside = Path("quotes.txt");
    const QString below = Path("sub/quotes.txt");
    using enum FilePlaceholderKind;
    // A file directly in the folder is written by bare name, with or without a trailing slash on
    // the folder. A file in a subfolder keeps its full path. A name holding a quote mark gives no
    // placeholder, because the quote would end the name.
    EXPECT_EQ(FilePlaceholder(RandomLine, inside, folder), QStringLiteral("%random%:\"quotes.txt\""));
    EXPECT_EQ(FilePlaceholder(Contents, inside, folder + u'/'), QStringLiteral("%file%:\"quotes.txt\""));
    EXPECT_EQ(FilePlaceholder(Contents, below, folder), QStringLiteral("%file%:\"") + below + u'"');
    EXPECT_FALSE(FilePlaceholder(FilePlaceholderKind::Contents, Path("a\"b.txt"), folder));
    // What is inserted reads back as the file.
    const QString inserted = *FilePlaceholder(FilePlaceholderKind::Contents, Path("three.txt"), folder);
    EXPECT_EQ(ExpandPlaceholders(context_, {}, inserted), QStringLiteral("one\ntwo\nthree"));
}

}  // namespace
}  // namespace kiv
