#include "app/options_pages.h"

#include "app/settings_keys.h"
#include "common/ini_file.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
namespace {

QStringList Titles()
{
    QStringList titles;
    for (const OptionsPage& page : OptionsPages())
        titles.append(page.title);
    return titles;
}

TEST(OptionsPagesTest, TreeOrderAndDepths)
{
    QStringList tree;
    for (const OptionsPage& page : OptionsPages())
        tree.append(QString(page.depth * 2, u' ') + page.title);
    EXPECT_EQ(tree, QStringList({"Settings", "  Program", "    Misc", "    Automation", "    Drag and Drop",
                                 "    Directories", "    Privacy / Security", "  Message", "    Defaults",
                                 "    Marking", "    Quoting", "    Style Quoted", "  Appearance", "    Fonts",
                                 "    Colors", "    Index", "  Address Books", "    Address Lookup"}));
}

TEST(OptionsPagesTest, KeysSelectTheirPages)
{
    const QStringList titles = Titles();
    const struct {
        const char* key;
        const char* title;
    } cases[] = {
        {"Sett", "Settings"},          {"Program", "Program"},
        {"Misc", "Misc"},              {"Automation", "Automation"},
        {"Drag", "Drag and Drop"},     {"Directories", "Directories"},
        {"Privacy", "Privacy / Security"}, {"Message", "Message"},
        {"Defaults", "Defaults"},      {"Marking", "Marking"},
        {"Quoting", "Quoting"},        {"Style", "Style Quoted"},
        {"Fonts", "Fonts"},            {"Colors", "Colors"},
        {"Index", "Index"},            {"Address books", "Address Books"},
        {"Address lookup", "Address Lookup"}, {"COLORS", "Colors"},
        {"", "Settings"},              {"A", "Automation"},  // the first title that begins with it
        {"Nowhere", "Address Lookup"},  // stepping ends on the last page
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles.at(PageIndexForKey(titles, c.key)), c.title) << c.key;
    EXPECT_EQ(PageIndexForKey({}, "Colors"), 0);
}

// Every page field is a key of the table, and every key the window writes has a field, but
// the backup's shutdown counter, which the backup itself keeps.
TEST(OptionsPagesTest, FieldsCoverTheKeysTheWindowWrites)
{
    QStringList shown;
    for (const OptionsPage& page : OptionsPages()) {
        for (const OptionField& field : page.fields) {
            EXPECT_NE(FindSettingKey(field.section, field.key), nullptr) << field.key.toStdString();
            shown.append(field.section + u'/' + field.key);
        }
    }
    for (const SettingKey& key : SettingKeys()) {
        if ((key.flags & SettingKey::kOptions) && key.key != u"BackupCounter") {
            EXPECT_TRUE(shown.contains(key.section + u'/' + key.key)) << key.key.toStdString();
        }
    }
    EXPECT_EQ(shown.size(), QSet<QString>(shown.begin(), shown.end()).size());
}

class OptionsFileTest : public ::testing::Test {
protected:
    QString Text() const
    {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir_;
    QString path_ = dir_.filePath("kivmail.ini");
};

// The copy holds the file's keys and the running program's loaded values; OK writes the keys
// of the window and hands the saved ones to the running program.
TEST_F(OptionsFileTest, WorkingCopySaveAndAdopt)
{
    ASSERT_TRUE(test::WriteFile(path_, "; mine\r\n[Message]\r\nWrapAt=50\r\n[Program]\r\nTimeOut=30\r\n"
                                       "Unknown=kept\r\n"));
    Settings running;
    running.program.timeOut = 45;   // changed since start: the running value counts
    running.program.passOptions = true;
    Settings edited = OptionsWorkingCopy(running, IniFile::Load(path_));
    EXPECT_EQ(edited.message.wrapAt, 50);
    EXPECT_EQ(edited.program.timeOut, 45);
    EXPECT_TRUE(edited.program.passOptions);

    edited.message.wrapAt = 60;
    edited.program.timeOut = 90;
    edited.program.passStart = true;
    edited.program.colQuote[2] = 0x123456;
    ASSERT_TRUE(SaveOptions(path_, edited));
    AdoptOptions(edited, running);

    const IniFile saved = IniFile::Load(path_);
    EXPECT_EQ(saved.ReadInteger("Message", "WrapAt", 0), 60);
    EXPECT_TRUE(saved.ReadBool("Program", "PassStart", false));
    EXPECT_TRUE(saved.ReadBool("Program", "PassOptions", false));
    EXPECT_EQ(saved.ReadInteger("Program", "TimeOut", 0), 30);  // shutdown saves it
    EXPECT_EQ(saved.ReadString("Program", "Unknown", ""), "kept");
    EXPECT_TRUE(Text().startsWith("; mine\r\n[Message]\r\n"));
    EXPECT_EQ(QFile(path_).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    EXPECT_EQ(running.program.timeOut, 90);
    EXPECT_EQ(running.program.colQuote[2], 0x123456);
    EXPECT_FALSE(running.program.passStart);  // counts from the next start, when it is asked
    EXPECT_EQ(running.message.wrapAt, Settings().message.wrapAt);  // read from the file when used
}

TEST_F(OptionsFileTest, ShowGuideIsWrittenInProgram)
{
    ASSERT_TRUE(test::WriteFile(path_, "[Program]\r\nShowGuide=1\r\nOther=x\r\n"));
    ASSERT_TRUE(SaveShowGuide(path_, false));
    EXPECT_EQ(Text(), "[Program]\r\nShowGuide=0\r\nOther=x\r\n");
    ASSERT_TRUE(SaveShowGuide(path_, true));
    EXPECT_EQ(Text(), "[Program]\r\nShowGuide=1\r\nOther=x\r\n");
}

}  // namespace
}  // namespace kiv
