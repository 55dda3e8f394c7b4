/*
 * Tests ScriptSettings, which reads the "External" lines of a script file into numbered value and
 * file slots and writes a changed value back into that file, and tests ScriptSaveGuard. The
 * fixture writes the script "s" into a temporary Scripts folder with CR LF line ends and sets it
 * up. Saved reads the file back as text so the written form can be compared.
 */
#include "automation/script_save_guard.h"
#include "automation/script_settings.h"
#include "script_test_support.h"

#include <gtest/gtest.h>

namespace kiv::test {
namespace {

class ScriptSettingsTest : public ::testing::Test {
protected:
    ScriptSettings Setup(const QString& text)
    {
        folders.WriteScript(QStringLiteral("s"), text);
        ScriptSettings settings;
        settings.SetupScript(folders.environment.scriptFolder, QStringLiteral("s"));
        return settings;
    }

    QString Saved() const { return ReadTextFile(folders.environment.scriptFolder + QStringLiteral("s.kiv")).text; }

    ScriptFolders folders;
};

TEST_F(ScriptSettingsTest, ExternalLinesFillTheirSlots)
{
    // The lines show the reading rules. Keyword and variable names match in any case, and a
    // comment in braces is ignored. A line with a description but no value leaves its slot empty.
    // A later line for a slot replaces an earlier one, even when its name only starts with the
    // slot's name. List markers are cut out of the description and set the kind, and escaped
    // quotes are decoded.
    const ScriptSettings settings = Setup(QStringLiteral(
        "External $userdata1 \"Days\" 30 { a comment }\r\n"
        "external $USERDATA2 \"Where %MAILBOXES% to\" Archives\r\n"
        "External $userdata3 \"Only three words\"\r\n"
        "External $userdata4 \"first\" one\r\n"
        "External $userdata4 \"%bool%Keep %headers%it\" \"Yes \\\"really\\\"\"\r\n"
        "External $userfile2 \"Senders...\" lists\\junk.txt\r\n"
        "External $userdata1x \"longer name\" 5\r\n"));
    // The cases hold references into settings, which lives until the loop ends.
    const struct {
        const ScriptSetting& setting;
        bool present;
        const char* description;
        const char* value;
        SettingListKind kind;
    } cases[] = {
        {settings.valueSetting(0), true, "longer name", "5", SettingListKind::None},
        {settings.valueSetting(1), true, "Where  to", "Archives", SettingListKind::Mailboxes},
        {settings.valueSetting(2), false, "", "", SettingListKind::None},
        {settings.valueSetting(3), true, "Keep it", "Yes \"really\"", SettingListKind::Headers},
        {settings.fileSetting(0), false, "", "", SettingListKind::None},
        {settings.fileSetting(1), true, "Senders...", "lists\\junk.txt", SettingListKind::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.setting.present, c.present);
        EXPECT_EQ(c.setting.description, QString::fromUtf8(c.description));
        EXPECT_EQ(c.setting.value, QString::fromUtf8(c.value));
        EXPECT_EQ(c.setting.kind, c.kind);
    }
    EXPECT_EQ(settings.name(), QStringLiteral("s"));
    // The file name is the part after the last backslash.
    EXPECT_EQ(SettingFileName(settings.fileSetting(1).value), QStringLiteral("junk.txt"));
}

TEST_F(ScriptSettingsTest, MissingScriptHasNoSettings)
{
    ScriptSettings settings = Setup(QStringLiteral("External $userdata1 \"Days\" 30"));
    EXPECT_TRUE(settings.HasSettings());
    // Setting up a script that has no file clears what the earlier setup read, name and lines
    // included.
    settings.SetupScript(folders.environment.scriptFolder, QStringLiteral("absent"));
    EXPECT_FALSE(settings.HasSettings());
    EXPECT_TRUE(settings.name().isEmpty());
    EXPECT_TRUE(settings.lines().isEmpty());
}

// The line is rewritten in the program's own form, or put at the top when the script has
// none of that variable; the file is what the next setup reads.
TEST_F(ScriptSettingsTest, SavingRewritesOrInsertsTheSettingLine)
{
    // In the first case the line is rewritten in place: keyword and name in the program's case,
    // %bool% moved to the end of the description, the value quoted and the comment dropped. In the
    // second case neither line is rewritten. A new line for $userdata1 goes on top, carrying the
    // description "Longer" that the $userdata1x line gave the slot.
    const struct {
        const char* script;
        const char* saved;
    } cases[] = {
        {"set $x 1\r\nEXTERNAL $USERDATA1 \"Go %bool% now\" yes {old}\r\n",
         "set $x 1\r\nExternal $userdata1 \"Go  now%bool%\" \"no\"\r\n"},
        {"External $userdata1x \"Longer\" 5\r\nExternal $userdata1 \"Three words\"\r\n",
         "External $userdata1 \"Longer\" \"no\"\r\nExternal $userdata1x \"Longer\" 5\r\nExternal $userdata1 \"Three words\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptSettings settings = Setup(QString::fromUtf8(c.script));
        // The one entry given, "no", is the value written for $userdata1 in both cases.
        ASSERT_TRUE(settings.SaveUserData(folders.environment.scriptFolder, {QStringLiteral("no")}));
        EXPECT_EQ(Saved(), QString::fromUtf8(c.saved));
    }
}

// Quotes and backslashes in a description or value read back unchanged.
TEST_F(ScriptSettingsTest, EscapedValuesReadBackUnchanged)
{
    const char* values[] = {"say \"hi\"", "C:\\new\\mail", "\\n", "\"", "plain"};
    for (const char* text : values) {
        SCOPED_TRACE(text);
        const QString value = QString::fromUtf8(text);
        ScriptSettings settings = Setup(QStringLiteral("set $x 1"));
        // The same text is given as both description and value.
        settings.SaveUserField(QStringLiteral("$userdata2"), value, SettingListKind::Mailboxes, value);
        ASSERT_TRUE(settings.SaveUserData(folders.environment.scriptFolder, {}));
        // Setting up again reads the file, so the check covers both writing and reading.
        settings.SetupScript(folders.environment.scriptFolder, QStringLiteral("s"));
        EXPECT_EQ(settings.valueSetting(1).value, value);
        EXPECT_EQ(settings.valueSetting(1).description, value);
        EXPECT_EQ(settings.valueSetting(1).kind, SettingListKind::Mailboxes);
    }
}

TEST(ScriptSaveGuardTest, RefusesOnceThenLetsThrough)
{
    ScriptSaveGuard guard;
    EXPECT_TRUE(guard.QueryScriptSave());
    // A change makes the next query refuse; the query after that passes even though nothing was
    // saved.
    guard.MarkChanged();
    EXPECT_FALSE(guard.QueryScriptSave());
    EXPECT_TRUE(guard.QueryScriptSave());
}

}  // namespace
}  // namespace kiv::test
