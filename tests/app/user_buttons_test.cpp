// The user buttons and the message list's junk items as the program joins them.
#include "app/debug_trace.h"
#include "app/fake_mail_program.h"
#include "app/gui/junk_items.h"
#include "app/gui/main_window.h"
#include "app/gui/program_parts.h"
#include "app/gui/user_buttons.h"
#include "app/mail_data_root.h"
#include "app/mail_runs.h"
#include "app/running_program.h"
#include "app/start_up.h"
#include "automation/script_buttons.h"
#include "automation/script_lists.h"
#include "common/ini_file.h"
#include "common/text_file.h"
#include "store/gui/index_window.h"
#include "test_support.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPixmap>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>
#include <map>

using namespace kiv;

namespace {

// Each test gets a data root with an account list for Work written by WriteRefusingAccounts.
class UserButtonsTest : public test::RunningProgram {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::BuildMailDataRoot(root));
        ASSERT_TRUE(test::WriteRefusingAccounts(root, {"Work"}));
    }

    void TearDown() override
    {
        if (parts) {
            // Waits for any check a test started to finish before the program is torn down.
            EXPECT_TRUE(test::WaitFor([this] { return !parts->runs().checking(); }));
        }
        RunningProgram::TearDown();
    }

    // Writes the slots into the settings file, the other keys kept.
    void WriteButtons(const std::map<int, ScriptButton>& slots)
    {
        IniFile settings = IniFile::Load(root + "kivmail.ini");
        ScriptButtons buttons;
        for (const auto& [slot, button] : slots)
            buttons.slots[size_t(slot)] = button;
        SaveButtonFields(settings, buttons);
        ASSERT_TRUE(settings.Save(root + "kivmail.ini"));
    }

    QToolButton* Button(int slot) const
    {
        // Buttons are named by the slot's key digit, not by the slot: slot 0 is UserButton1 and
        // slot 9 is UserButton0.
        return window.findChild<QToolButton*>("UserButton" + QString::number(ButtonDigit(slot)));
    }

    // Gives the first row with that subject, or -1 when there is none.
    int RowWithSubject(const QString& subject)
    {
        for (int row = 0; row < int(window.store().entries().size()); ++row) {
            if (window.store().entries()[size_t(row)].subject() == subject)
                return row;
        }
        return -1;
    }
};

// Set-up slots show with their hint as caption; the others are hidden, and so is everything
// once all slots are cleared.
TEST_F(UserButtonsTest, InitShowsTheSlotsThatStartSomething)
{
    // Seventy characters, of which the caption keeps the first sixty.
    const QString seventy = QString(60, u'a') + QString(10, u'b');
    // Slot 4's script is only spaces, so it stays hidden; slot 9's link and caption are trimmed of
    // their spaces.
    WriteButtons({{0, {"Archive Old Mail", seventy}}, {4, {"   ", "no script"}}, {9, {" /menu/checkmail ", "  Check now "}}});
    Start();
    const struct {
        int slot;
        bool shown;
        QString caption;
    } cases[] = {
        {0, true, QString(60, u'a')}, {1, false, "&2"}, {4, false, "&5"}, {8, false, "&9"}, {9, true, "Check now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        QAction* item = window.quickRunItem(c.slot);
        EXPECT_EQ(!Button(c.slot)->isHidden(), c.shown);
        EXPECT_EQ(item->isVisible(), c.shown);
        EXPECT_EQ(item->isEnabled(), c.shown);
        EXPECT_EQ(item->text(), c.caption);
        if (c.shown) {
            EXPECT_EQ(Button(c.slot)->toolTip(), c.caption);
        }
        // The shortcut is Ctrl with the key digit, whether or not the slot is shown.
        EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+" + QString::number(ButtonDigit(c.slot))));
    }
    EXPECT_TRUE(window.quickRunMenu()->isEnabled());
    EXPECT_FALSE(window.findChild<QToolBar*>("UserButtons")->isHidden());

    IniFile settings = IniFile::Load(root + "kivmail.ini");
    ClearButtonFields(settings);
    ASSERT_TRUE(settings.Save(root + "kivmail.ini"));
    // After every button field is cleared, running InitUserButtons again hides each button and
    // item, disables the menu and hides the toolbar.
    parts->userButtons().InitUserButtons();
    for (int slot = 0; slot < ScriptButtons::kSlots; ++slot) {
        EXPECT_TRUE(Button(slot)->isHidden()) << slot;
        EXPECT_FALSE(window.quickRunItem(slot)->isVisible()) << slot;
    }
    EXPECT_FALSE(window.quickRunMenu()->isEnabled());
    EXPECT_TRUE(window.findChild<QToolBar*>("UserButtons")->isHidden());
}

// The slot is read when pressed: a command link with or without its leading slash starts
// the check.
TEST_F(UserButtonsTest, CommandLinkButtonStartsACheck)
{
    // Slot 2 starts as a script and is rewritten after Start, so the click shows that the slot is
    // read when pressed.
    WriteButtons({{2, {"Archive Old Mail", "Check"}}});
    Start();
    for (const char* link : {"/menu/checkmail", "menu/checkmail"}) {
        SCOPED_TRACE(link);
        WriteButtons({{2, {link, "Check"}}});
        Button(2)->click();
        EXPECT_TRUE(parts->runs().checking());
        // The wait lets one check end before the next link is tried.
        EXPECT_TRUE(test::WaitFor([this] { return !parts->runs().checking(); }));
    }
}

// A script runs on the selected message, or on a new empty one when none is selected.
TEST_F(UserButtonsTest, ScriptButtonRunsOnTheSelectionOrAnEmptyMessage)
{
    // The script writes "ran:" followed by the message's subject into stamp.txt under Mail, so an
    // empty message gives "ran:" alone.
    ASSERT_TRUE(test::WriteFile(root + "Scripts/Stamp.kiv", "ReadHeader $s Subject %message\r\nset $t ran:\r\n"
                                                              "AddStrings $t $s\r\nSaveBody $t stamp.txt\r\n"));
    WriteButtons({{5, {"Stamp", "Stamp the subject"}}});
    Start();
    const struct {
        QString selected;  // the subject of the selected message; none when empty
        QString stamp;
    } cases[] = {
        {"", "ran:"},
        {"Lunch on Friday?", "ran:Lunch on Friday?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.toStdString());
        // The selection is cleared first, so the case with no selection runs on a new empty
        // message.
        parts->list().list().clearSelection();
        if (!c.selected.isEmpty())
            parts->list().SelectEntryRow(RowWithSubject(c.selected));
        window.quickRunItem(5)->trigger();
        EXPECT_EQ(ReadTextFile(root + "Mail/stamp.txt").text.trimmed(), c.stamp);
    }
    // A script button starts no check.
    EXPECT_FALSE(parts->runs().checking());
}

// The list's junk items add the focused message's subject or sender to its list and make
// the script that reads it an incoming script.
TEST_F(UserButtonsTest, JunkItemsListTheFocusedMessage)
{
    Start();
    int changes = 0;
    QObject::connect(&parts->userButtons().junkItems(), &JunkItems::scriptListsChanged, &window, [&] { ++changes; });
    const struct {
        const char* item;
        const char* list;
        const char* line;
        const char* script;
    } cases[] = {
        {"Trash messages FROM same sender", "junksender.txt", "ann@example.net", "Junk Messages from Sender"},
        {"Trash messages with similar SUBJECT", "junksubject.txt", "Lunch on Friday?", "Junk Messages with Subject"},
    };
    QStringList incoming;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        parts->list().SelectEntryRow(RowWithSubject("Lunch on Friday?"));
        QAction* item = nullptr;
        for (QAction* action : parts->list().popupMenu().actions())
            item = action->text() == c.item ? action : item;
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(SplitLines(ReadTextFile(root + "Mail/" + c.list).text), QStringList({c.line}));
        EXPECT_TRUE(QFileInfo::exists(root + "Scripts/" + c.script + ".kiv"));
        incoming << c.script;
        // The Incoming list grows by each junk script in turn.
        EXPECT_EQ(ReadScriptList(root + "kivmail.ini", "Incoming"), incoming);
    }
    // One change signal per junk item.
    EXPECT_EQ(changes, 2);
}

// The main window's picture with seven buttons set up. Set KIVMAIL_SCREENSHOT_DIR to save it
// as "user-buttons.png".
TEST_F(UserButtonsTest, Screenshot)
{
    IniFile settings = IniFile::Load(root + "kivmail.ini");
    settings.WriteInteger("ApplicationWindow", "Width", 900);
    settings.WriteInteger("ApplicationWindow", "Height", 520);
    // The window size is written to the settings before Start, so the picture has a fixed size.
    ASSERT_TRUE(settings.Save(root + "kivmail.ini"));
    std::map<int, ScriptButton> slots;
    // Seven slots, each set to the same script and caption.
    for (int slot = 0; slot < 7; ++slot)
        slots[slot] = {"Archive Old Mail", "Archive old mail"};
    WriteButtons(slots);
    Start();
    const QPixmap picture = window.grab();
    ASSERT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath("user-buttons.png"), "PNG"));
    }
}

}  // namespace
