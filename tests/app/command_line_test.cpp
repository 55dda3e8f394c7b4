/*
 * Tests the command-line helpers: the switch letter string, the debug switch, the hand-over text
 * and its cleaning, and the "--home" option.
 */
#include "app/command_line.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

QString Letters(const QString& start)
{
    // Pads to kSwitchPositions with spaces, so a blank written for a trailing parameter cannot be
    // told from the padding.
    return start + QString(kSwitchPositions - start.size(), u' ');
}

}  // namespace

TEST(CommandLine, SwitchLetters)
{
    const struct {
        QStringList params;
        QString expected;
    } cases[] = {
        {{}, Letters("")},
        {{"x", "/m", "a@b"}, Letters(" m")},
        {{"/s", "-C", "/Q", "/s"}, Letters("scq")},
        {{"/debug", "/q"}, Letters(" q")},
        {{"-r", "script.kiv", "/c"}, Letters("r")},
        {{"/S", "/sx", "s", "/"}, Letters("s")},
        {{"/m"}, Letters("m")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildSwitchLetters(c.params), c.expected) << c.params.join(' ').toStdString();
    // Sixty "/c" fill every position and no more, so the string stops at kSwitchPositions.
    const QStringList many(60, "/c");
    EXPECT_EQ(BuildSwitchLetters(many), QString(kSwitchPositions, u'c'));
}

TEST(CommandLine, DebugOnlyAsFirstParameter)
{
    // Matched in either case and with "/" or "-", but only as the first parameter.
    EXPECT_TRUE(IsDebugSwitch({"/DEBUG", "/q"}));
    EXPECT_TRUE(IsDebugSwitch({"-debug"}));
    EXPECT_FALSE(IsDebugSwitch({"/q", "/debug"}));
    EXPECT_FALSE(IsDebugSwitch({}));
}

TEST(CommandLine, HandOverText)
{
    const struct {
        QStringList params;
        QString expected;
    } cases[] = {
        {{"/m", "bob@example.org"}, "/m bob@example.org"},
        {{"/M", "bob@example.org", "/q"}, "/m bob@example.org"},
        {{"-m", "bob@example.org"}, ""},
        {{"/m"}, ""},
        {{"/c", "/m", "x"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HandOverText(c.params), c.expected) << c.params.join(' ').toStdString();
}

TEST(CommandLine, ReceivedTextIsCleaned)
{
    // Control characters are removed, everything from a line break on is dropped, and long text is
    // cut to kHandOverMaxLength.
    EXPECT_EQ(CleanHandOverText("/m a\x01\x1b@b"), "/m a@b");
    EXPECT_EQ(CleanHandOverText("/m a@b\r\n/r evil.kiv"), "/m a@b");
    EXPECT_EQ(CleanHandOverText(QString(300, u'x')), QString(kHandOverMaxLength, u'x'));
}

TEST(CommandLine, HomeIsTakenOutAnywhere)
{
    // "--home" and its value leave params wherever they stand; the folder gets a trailing slash, a
    // relative one is made absolute, and a missing or empty value is an error.
    const CommandLine a = ParseCommandLine({"/debug", "--home", "/tmp/profile", "/q"});
    EXPECT_TRUE(a.error.isEmpty());
    EXPECT_TRUE(a.homeGiven);
    EXPECT_EQ(a.dataRoot, "/tmp/profile/");
    EXPECT_EQ(a.params, (QStringList{"/debug", "/q"}));
    EXPECT_EQ(ParseCommandLine({"--home=rel"}).dataRoot, QDir::current().absoluteFilePath("rel") + "/");
    EXPECT_FALSE(ParseCommandLine({"/q", "--home"}).error.isEmpty());
    EXPECT_FALSE(ParseCommandLine({"--home="}).error.isEmpty());
    EXPECT_FALSE(ParseCommandLine({"/q"}).homeGiven);
}
