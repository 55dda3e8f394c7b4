/*
 * Tests the helpers behind the user buttons and the script lists: the key names of the ten button
 * slots, saving them into an IniFile and reading them back, the first-run keys, the hint text,
 * telling command links from script names, valid script names, listing script files and placing
 * the scripts window. Round trips go through a real settings file in a ScriptFolders temporary
 * root, so the file's quoting is tested and not only the copy in memory.
 */
#include "automation/script_buttons.h"
#include "automation/script_lists.h"
#include "automation/script_names.h"
#include "automation/scripts_window_place.h"
#include "common/ini_file.h"
#include "script_test_support.h"

#include <gtest/gtest.h>
#include <QDir>

namespace kiv::test {
namespace {

// Saved, written to a file and read back, as the window and the main window do.
IniFile ThroughFile(const IniFile& settings, const QString& path)
{
    // A failed save fails the test; the load then reads only what reached the file.
    EXPECT_TRUE(settings.Save(path));
    return IniFile::Load(path);
}

TEST(ScriptButtonsTest, SlotsAreNumberedOneToNineThenZero)
{
    // Slot indexes 0 to 8 give digits 1 to 9, and index 9 gives 0, as in Button0Script.
    EXPECT_EQ(ButtonScriptKey(0), QStringLiteral("Button1Script"));
    EXPECT_EQ(ButtonDescKey(8), QStringLiteral("Button9Desc"));
    EXPECT_EQ(ButtonScriptKey(9), QStringLiteral("Button0Script"));
    EXPECT_EQ(ButtonDigit(9), 0);
}

// Every text a box can hold reads back as it was saved, the lists included.
TEST(ScriptButtonsTest, SavedFieldsReadBackUnchanged)
{
    // Each text stresses the file format: embedded, lone and trailing quotes, backslashes, and a
    // comma inside a list entry.
    const char* texts[] = {"Archive Old Mail", "/menu/checkmail", "\"quoted\"", "say \"hi\"", "C:\\new\\x", "a,b", "\"", "ends \""};
    ScriptFolders folders;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString value = QString::fromUtf8(text);
        ScriptButtons buttons;
        buttons.incoming = {value, QStringLiteral("second one")};
        buttons.outgoing = {value};
        buttons.slots[2] = {value, value};
        IniFile settings;
        SaveButtonFields(settings, buttons);
        const IniFile read = ThroughFile(settings, folders.environment.settingsFile);
        const ScriptButtons back = InitButtonFields(read);
        EXPECT_EQ(back.incoming, buttons.incoming);
        EXPECT_EQ(back.outgoing, buttons.outgoing);
        // Slot texts are compared trimmed because reading trims them; the lists come back exactly.
        EXPECT_EQ(back.slots[2].script, value.trimmed());
        EXPECT_EQ(back.slots[2].description, value.trimmed());
        // Read straight from the file, the Incoming list must match what InitButtonFields gave.
        EXPECT_EQ(ReadScriptList(folders.environment.settingsFile, QStringLiteral("Incoming")), buttons.incoming);
    }
}

// Reading trims both texts and drops the description of a slot that starts nothing;
// saving writes the boxes as they stand.
TEST(ScriptButtonsTest, ReadingTrimsAndSavingKeepsBlanks)
{
    ScriptButtons buttons;
    buttons.slots[0] = {QStringLiteral("  tidy  "), QStringLiteral(" Tidy up ")};
    buttons.slots[9] = {QStringLiteral("   "), QStringLiteral("orphan")};
    IniFile settings;
    SaveButtonFields(settings, buttons);
    // The raw key still holds the blanks around "tidy".
    EXPECT_EQ(settings.ReadString(QStringLiteral("Scripts"), QStringLiteral("Button1Script"), {}), QStringLiteral("  tidy  "));
    const ScriptButtons back = InitButtonFields(settings);
    EXPECT_EQ(back.slots[0].script, QStringLiteral("tidy"));
    EXPECT_EQ(back.slots[0].description, QStringLiteral("Tidy up"));
    // The last slot holds only blanks, so it trims to nothing and its description "orphan" is
    // dropped with it.
    EXPECT_EQ(back.slots[9].script, QString());
    EXPECT_EQ(back.slots[9].description, QString());
}

TEST(ScriptButtonsTest, FirstRunWritesTheTwentyButtonKeysEmpty)
{
    IniFile settings;
    ClearButtonFields(settings);
    // Ten slots times a Script key and a Desc key, from Button1Script to Button0Desc; the lists
    // are not written.
    const QStringList keys = settings.Keys(QStringLiteral("Scripts"));
    EXPECT_EQ(keys.size(), 20);
    EXPECT_EQ(keys.front(), QStringLiteral("Button1Script"));
    EXPECT_EQ(keys.back(), QStringLiteral("Button0Desc"));
    EXPECT_FALSE(keys.contains(QStringLiteral("Incoming")));
}

TEST(ScriptButtonsTest, HintIsTheFirstSixtyCharacters)
{
    const QString seventy = QString(70, u'x');
    // Seventy characters are cut to sixty; shorter text is unchanged.
    EXPECT_EQ(ButtonHint(seventy), QString(60, u'x'));
    EXPECT_EQ(ButtonHint(QStringLiteral("short")), QStringLiteral("short"));
}

// A text with a slash is a command link that loses one leading slash; any other text is a
// script name.
TEST(ScriptButtonsTest, PressedButtonTellsCommandLinksFromScripts)
{
    using Kind = ButtonPress::Kind;
    // An empty text starts nothing, and text without a slash is a script. Any slash makes a
    // command link, with at most one leading slash removed: "//x" gives "/x", a lone "/" gives
    // empty text, and a trailing slash stays.
    const struct {
        const char* script;
        ButtonPress press;
    } cases[] = {
        {"", {Kind::Nothing, {}}},
        {"Archive Old Mail", {Kind::Script, QStringLiteral("Archive Old Mail")}},
        {"/menu/checkmail", {Kind::CommandLink, QStringLiteral("menu/checkmail")}},
        {"menu/checkmail", {Kind::CommandLink, QStringLiteral("menu/checkmail")}},
        {"//x", {Kind::CommandLink, QStringLiteral("/x")}},
        {"/", {Kind::CommandLink, QString()}},
        {"options/colors/", {Kind::CommandLink, QStringLiteral("options/colors/")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PressedButton(QString::fromUtf8(c.script)), c.press) << c.script;
}

TEST(ScriptNamesTest, ValidNamesHoldNoneOfTheNineCharacters)
{
    EXPECT_TRUE(IsValidScriptName(QStringLiteral("Junk Messages from Sender")));
    EXPECT_FALSE(IsValidScriptName(QString()));
    // Each of the nine characters is put between two letters, so only that character can make the
    // name invalid.
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        EXPECT_FALSE(IsValidScriptName(QStringLiteral("a") + c + QStringLiteral("b"))) << int(c.unicode());
}

TEST(ScriptNamesTest, NamesAreTheScriptFilesWithoutExtension)
{
    ScriptFolders folders;
    // Only files ending in ".kiv" count: "notes.txt" and a file named just "kiv" are left out, and
    // so is the "folder.kiv" directory made below.
    for (const char* name : {"one.kiv", "two words.kiv", "notes.txt", "kiv"}) {
        QFile file(folders.environment.scriptFolder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(folders.environment.scriptFolder + QStringLiteral("folder.kiv"));
    QStringList names = ScriptNames(folders.environment.scriptFolder);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("one"), QStringLiteral("two words")}));
    // ExistingScripts keeps the order of the names asked for and drops "gone", which has no file.
    EXPECT_EQ(ExistingScripts(folders.environment.scriptFolder, {QStringLiteral("two words"), QStringLiteral("gone"), QStringLiteral("one")}),
              (QStringList{QStringLiteral("two words"), QStringLiteral("one")}));
}

}  // namespace
}  // namespace kiv::test

namespace kiv::test {
namespace {

TEST(ScriptsWindowPlaceTest, MissingKeysCentreTheDefaultSize)
{
    IniFile settings;
    // With no keys the window is 540 by 400 and centred. The expected positions match halving each
    // size separately: 1025/2 − 540/2 = 512 − 270 = 242, and 769/2 − 400/2 = 184. With only a
    // width of 301, the left edge is 500 − 150 = 350.
    EXPECT_EQ(ReadScriptsWindowPlace(settings, QSize(1025, 769)), QRect(242, 184, 540, 400));
    settings.WriteInteger(QStringLiteral("Scripts"), QStringLiteral("Width"), 301);
    EXPECT_EQ(ReadScriptsWindowPlace(settings, QSize(1000, 800)), QRect(350, 200, 301, 400));
    // Written places come back unchanged, a negative left edge included.
    WriteScriptsWindowPlace(settings, QRect(-5, 7, 640, 480));
    EXPECT_EQ(ReadScriptsWindowPlace(settings, QSize(1000, 800)), QRect(-5, 7, 640, 480));
}

}  // namespace
}  // namespace kiv::test
