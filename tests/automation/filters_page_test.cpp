// The "Filters" page: its rows follow the lists; its buttons, pop-up menu and drags change
// the list of the tab shown.
#include "automation/assistant_lists.h"
#include "automation/gui/filters_page.h"
#include "automation/gui/frm_create_filter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace kiv {
namespace {

// The rows test shows how these fields appear: kUrgent's true shows "if not found" and its "Work"
// fills the last column. A mark value "3" is shown as the fourth entry of the third choices list,
// and "often" as that list's first entry.
const TFilter kAlice{"alice", "From", "move", "Friends", "", false, false};
const TFilter kUrgent{"urgent", "Subject", "mark", "3", "Work", true, false};
const TFilter kSpam{"spam", "X-Spam", "mark", "often", "", false, true};
const TFilter kNews{"news", "To", "stop", "this message", "", false, false};
const TFilter kBoss{"boss", "To", "copy", "Sent", "", false, false};

// Four fixed lists for the page; the third supplies the names shown for mark values.
FilterChoices Choices()
{
    return {[] { return QStringList{"Work", "Home"}; }, [] { return QStringList{"In", "Out", "Friends"}; },
            [] { return QStringList{"Reply", "Follow up", "Trash later", "File away", "M5", "M6", "M7", "M8"}; },
            [] { return QStringList{"Archive"}; }};
}

// Four incoming assistants and one outgoing, shown on a page 640 by 400 pixels.
struct PageSetup {
    // With no file given, filters.ini is placed in the temporary folder, which exists by now
    // because dir is declared before lists.
    explicit PageSetup(const QString& file = {})
        : lists(file.isEmpty() ? dir.filePath("filters.ini") : file, "KivMail"), page(lists, Choices())
    {
        // alice lands in the incoming list and boss in the outgoing one; the loop then gives
        // incoming alice, urgent, spam, news.
        lists.AddEach(kAlice, kBoss);
        for (const TFilter& filter : {kUrgent, kSpam, kNews})
            lists.Add(true, filter);
        page.resize(640, 400);
        page.show();
        // Lets the page handle its show and resize before any test inspects it.
        QApplication::processEvents();
    }

    QTreeWidget& Tree(bool incoming) const { return page.tree(incoming); }
    QStringList Column(bool incoming, int column) const
    {
        QStringList texts;
        for (int row = 0; row < Tree(incoming).topLevelItemCount(); ++row)
            texts.append(Tree(incoming).topLevelItem(row)->text(column));
        return texts;
    }
    // The current row is set first; if it is not among the rows asked for, it is deselected again,
    // so focus can rest on an unselected row.
    void Select(const std::vector<int>& rows, int focused)
    {
        QTreeWidget& tree = Tree(true);
        tree.setCurrentItem(tree.topLevelItem(focused));
        for (int row : rows)
            tree.topLevelItem(row)->setSelected(true);
        if (!std::count(rows.begin(), rows.end(), focused))
            tree.topLevelItem(focused)->setSelected(false);
    }
    QPushButton& Button(const char* name) const { return *page.findChild<QPushButton*>(QLatin1String(name)); }
    // An unknown caption throws with that caption as its message instead of handing back null.
    QAction* MenuItem(const QString& text) const
    {
        for (QAction* action : page.menu().actions()) {
            if (action->text() == text)
                return action;
        }
        throw std::runtime_error(text.toStdString());
    }

    QTemporaryDir dir;
    AssistantLists lists;
    FiltersPage page;
};

TEST(FiltersPageTest, RowsFollowTheLists)
{
    PageSetup setup;
    EXPECT_EQ(setup.Tree(true).objectName(), "InTree");
    EXPECT_EQ(setup.Tree(false).objectName(), "OutTree");
    const struct {
        int row;
        QStringList texts;
    } rows[] = {
        {0, {"alice", "From", "if found", "move", "Friends", ""}},
        {1, {"urgent", "Subject", "if not found", "mark", "Trash later", "Work"}},
        {2, {"spam", "X-Spam", "if found", "mark", "Reply", ""}},
    };
    for (const auto& r : rows) {
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(setup.Tree(true).topLevelItem(r.row)->text(column), r.texts[column]) << r.row << " " << column;
    }
    EXPECT_EQ(setup.Column(false, 0), QStringList{"boss"});

    // AddToBoth appends the filter to the end of each list, and both trees follow at once.
    setup.lists.AddToBoth(kNews);
    EXPECT_EQ(setup.Column(true, 0), (QStringList{"alice", "urgent", "spam", "news", "news"}));
    EXPECT_EQ(setup.Column(false, 0), (QStringList{"boss", "news"}));
}

// The first selected assistant in list order goes; the focused row's place (or the new last
// row) is then selected alone.
TEST(FiltersPageTest, DeleteSelectsTheRowAtTheFocusedPlace)
{
    // Worked example for the last row: rows 1 and 3 are selected with focus on 0, so only urgent
    // (first in list order) is removed and row 0 is selected alone. In the second row the last row
    // goes and the new last row, 2, is selected. The outgoing list never changes.
    const struct {
        std::vector<int> selected;
        int focused;
        QStringList left;
        int current;
    } cases[] = {
        {{1}, 1, {"alice", "spam", "news"}, 1},
        {{3}, 3, {"alice", "urgent", "spam"}, 2},
        {{2, 0}, 2, {"urgent", "spam", "news"}, 2},
        {{1, 3}, 0, {"alice", "spam", "news"}, 0},
    };
    for (const auto& c : cases) {
        PageSetup setup;
        setup.Select(c.selected, c.focused);
        setup.Button("BtnDelete").click();
        EXPECT_EQ(setup.Column(true, 0), c.left);
        QTreeWidget& tree = setup.Tree(true);
        EXPECT_EQ(tree.currentIndex().row(), c.current);
        ASSERT_EQ(tree.selectedItems().size(), 1);
        EXPECT_EQ(tree.selectedItems().front(), tree.topLevelItem(c.current));
        EXPECT_EQ(setup.Column(false, 0), QStringList{"boss"});
    }
}

TEST(FiltersPageTest, DuplicateAndCopyAppendToTheirList)
{
    // Duplicate appends a copy to the end of the same list; Copy appends it to the other list,
    // whose name appears in the button's caption.
    const struct {
        bool incoming;
        int row;
        const char* button;
        const char* caption;
        QStringList in;
        QStringList out;
    } cases[] = {
        {true, 1, "BtnDuplicate", "D&uplicate", {"alice", "urgent", "spam", "news", "urgent"}, {"boss"}},
        {true, 2, "BtnCopy", "Copy to &Outgoing", {"alice", "urgent", "spam", "news"}, {"boss", "spam"}},
        {false, 0, "BtnCopy", "Copy to &Incoming", {"alice", "urgent", "spam", "news", "boss"}, {"boss"}},
        {false, 0, "BtnDuplicate", "D&uplicate", {"alice", "urgent", "spam", "news"}, {"boss", "boss"}},
    };
    for (const auto& c : cases) {
        PageSetup setup;
        // Switches the tab, and with it the list the buttons act on.
        setup.page.ShowList(c.incoming);
        setup.Tree(c.incoming).setCurrentItem(setup.Tree(c.incoming).topLevelItem(c.row));
        EXPECT_EQ(setup.Button(c.button).text(), c.caption);
        setup.Button(c.button).click();
        EXPECT_EQ(setup.Column(true, 0), c.in) << c.button;
        EXPECT_EQ(setup.Column(false, 0), c.out) << c.button;
    }
}

// A row dropped on another takes its place in the list.
TEST(FiltersPageTest, DroppedRowMovesInTheList)
{
    PageSetup setup;
    setup.Select({0}, 0);
    // alice is dropped on row 2: the list becomes urgent, spam, alice, news and row 2 stays
    // current.
    setup.page.MoveSelectedTo(2);
    EXPECT_EQ(setup.Column(true, 0), (QStringList{"urgent", "spam", "alice", "news"}));
    EXPECT_EQ(setup.Tree(true).currentIndex().row(), 2);

    setup.Select({3, 1}, 3);
    // With rows 3 and 1 selected only spam, the first in list order, moves to the top. The stored
    // list changes too, as its front shows.
    setup.page.MoveSelectedTo(0);
    EXPECT_EQ(setup.Column(true, 0), (QStringList{"spam", "urgent", "alice", "news"}));
    EXPECT_EQ(setup.lists.list(true).front(), kSpam);
}

// New presets the list of the tab shown; Edit opens the focused assistant.
TEST(FiltersPageTest, NewAndEditOpenTheAssistantWindow)
{
    PageSetup setup;
    QStringList shown;
    // Replaces showing the window: each open records the run choice, "(fixed)" when that choice is
    // disabled, and the name field.
    setup.page.SetFilterWindowShow([&shown](TFrmCreateFilter& window) {
        const QComboBox* run = window.findChild<QComboBox*>("cbRun");
        shown.append(run->currentText() + (run->isEnabled() ? "" : " (fixed)") + "|" +
                     window.findChild<QLineEdit*>("EditData")->text());
    });
    // New from the outgoing tab's menu, then from the incoming tab's button, presets the list of
    // the tab shown with an empty name. Edit and double-click open urgent and spam with the run
    // choice fixed.
    setup.page.ShowList(false);
    setup.MenuItem("&New Filter")->trigger();
    setup.page.ShowList(true);
    setup.Button("BtnNewFilter").click();
    setup.Tree(true).setCurrentItem(setup.Tree(true).topLevelItem(1));
    setup.MenuItem("&Edit Filter")->trigger();
    setup.Tree(true).setCurrentItem(setup.Tree(true).topLevelItem(2));
    Q_EMIT setup.Tree(true).itemDoubleClicked(setup.Tree(true).topLevelItem(2), 0);
    EXPECT_EQ(shown, (QStringList{"outgoing messages|", "incoming messages|", "incoming messages (fixed)|urgent",
                                  "incoming messages (fixed)|spam"}));
}

// A list that cannot be written is reported; the change stays.
TEST(FiltersPageTest, FailedSaveIsShownAndKept)
{
    QTemporaryDir dir;
    // A plain file named "file" stops "file/filters.ini" from being created, so every save of this
    // setup fails.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    PageSetup setup(dir.filePath("file/filters.ini"));
    setup.Tree(true).setCurrentItem(setup.Tree(true).topLevelItem(0));
    setup.Button("BtnDuplicate").click();
    // The duplicate stays on the page although it could not be saved.
    EXPECT_EQ(setup.Column(true, 0), (QStringList{"alice", "urgent", "spam", "news", "alice"}));
    const QLabel* notice = setup.page.findChild<QLabel*>("NoticeText");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->text().isEmpty());
    EXPECT_EQ(notice->text(), setup.lists.lastError());
}

TEST(FiltersPageTest, Screenshot)
{
    PageSetup setup;
    setup.page.ShowList(true);
    setup.Tree(true).setCurrentItem(setup.Tree(true).topLevelItem(1));
    // Columns are sized to their texts so the picture shows them whole.
    for (int column = 0; column < 6; ++column)
        setup.Tree(true).resizeColumnToContents(column);
    const QPixmap picture = setup.page.grab();
    ASSERT_FALSE(picture.isNull());
    // The picture is always grabbed and checked, but written out only when this variable names a
    // folder.
    const QString folder = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath("filters.png")));
    }
}

}  // namespace
}  // namespace kiv
