// The script window as the program joins it: its menu command and command link, its page of
// buttons, and its place kept with the other windows'.
#include "app/gui/scripts_window_join.h"
#include "app/mail_data_root.h"
#include "app/running_program.h"
#include "automation/gui/buttons_page.h"
#include "automation/gui/frm_scripts.h"
#include "common/ini_file.h"

#include <QAction>
#include <functional>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// The settings hold a Scripts section with left, top, width and height, which the script window
// takes as its starting geometry.
class ScriptsWindowJoinTest : public test::RunningProgram {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::BuildMailDataRoot(root, "[Scripts]\r\nLeft=20\r\nTop=30\r\nWidth=600\r\nHeight=420\r\n"));
    }
};

TEST_F(ScriptsWindowJoinTest, CommandsShowTheWindowWhichKeepsItsPlace)
{
    Start();
    TFrmScripts& scripts = parts->scriptsWindow().scriptsWindow();
    EXPECT_EQ(scripts.geometry(), QRect(20, 30, 600, 420));

    // Each entry pairs a name for failure messages with a way of showing the window: the F4 menu
    // action or the command link.
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"F4", [&] { window.action(MainCommand::FiltersAndScripts)->trigger(); }},
        {"command link", [&] { parts->RunCommandLink(QStringLiteral("menu/scripts")); }},
    };
    for (const auto& [name, command] : commands) {
        // Hiding the window first shows that this command alone brought it back.
        scripts.hide();
        command();
        EXPECT_TRUE(scripts.isVisible()) << name;
        EXPECT_EQ(scripts.windowTitle(), "Filters and Scripts") << name;
    }
    EXPECT_EQ(window.action(MainCommand::FiltersAndScripts)->shortcut(), QKeySequence(Qt::Key_F4));

    int saves = 0;
    QObject::connect(&parts->scriptsWindow(), &ScriptsWindowJoin::buttonsSaved, [&] { ++saves; });
    // Closing after ShowButtonsPage must emit buttonsSaved exactly once.
    parts->scriptsWindow().ShowButtonsPage();
    EXPECT_EQ(scripts.tabs().currentWidget(), &scripts.buttonsPage());
    scripts.close();
    EXPECT_EQ(saves, 1);

    // Saving the layout reads the window's current geometry into the Scripts section, not the
    // values it started with.
    scripts.setGeometry(40, 50, 610, 630);
    IniFile ini;
    window.SaveWindowLayout(ini);
    EXPECT_EQ(ini.ReadInteger("Scripts", "Left", 0), 40);
    EXPECT_EQ(ini.ReadInteger("Scripts", "Height", 0), 630);
}

}  // namespace
