/*
 * GUI tests for TFrmIndex, the message list window, shown over the fixture's filled "Box" mailbox.
 * They cover the rows and columns shown, colours and bold text, sorting, the clipboard, drag data,
 * popup commands, stepping the selection, deleting and column layouts per mailbox. Each test acts
 * through the window or the store, then reads the result back from the list's model, the store's
 * entries, files on disk or signals caught with QSignalSpy. The Select helper sets a selection of
 * view rows the way a user would, with the current row on the first one.
 */
#include "list_fixture.h"
#include "store/gui/index_window.h"
#include "store/message_clipboard.h"
#include "store/message_drag_data.h"
#include "store/message_mime_types.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>

using namespace kiv;
using namespace kiv::test;

namespace {

// Searches submenus depth first. Captions must match exactly, including the ampersand and any
// trailing blank, and a null result means no action matched.
QAction* FindAction(QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == caption)
            return action;
        if (action->menu()) {
            if (QAction* found = FindAction(*action->menu(), caption))
                return found;
        }
    }
    return nullptr;
}

class IndexWindowTest : public MessageListTest {
protected:
    void SetUp() override
    {
        FillBox();
        ASSERT_TRUE(store.Open("Box"));
        window = std::make_unique<TFrmIndex>(store);
        window->resize(700, 300);
        window->show();
    }

    void Select(std::initializer_list<int> rows)
    {
        window->list().clearSelection();
        for (int row : rows)
            window->list().selectionModel()->select(window->list().model()->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current index to the first given row without changing the selection
        // just made. Commands that step from the current row start there.
        window->list().selectionModel()->setCurrentIndex(window->list().model()->index(*rows.begin(), 0),
                                                         QItemSelectionModel::NoUpdate);
    }

    std::unique_ptr<TFrmIndex> window;
};

TEST_F(IndexWindowTest, ShowsTheOpenMailboxWithItsColumnsAndLooks)
{
    const QAbstractItemModel& shown = *window->list().model();
    EXPECT_EQ(ShownSubjects(shown), (QStringList{"Re: budget", "lunch", "Budget numbers", "party", "AW: lunch"}));
    // The default order is "125346". Each later case applies an order and checks both the order
    // read back and the title of the first visible column; an empty order gives all six in their
    // natural order.
    EXPECT_EQ(window->ColumnOrder(), "125346");
    const struct {
        QString order;
        QString back;
        QString firstTitle;
    } orders[] = {{"931", "931", "Custom 3"}, {"", "123456", "Subject"}, {"52", "52", "To"}};
    for (const auto& c : orders) {
        window->ApplyColumnOrder(c.order);
        EXPECT_EQ(window->ColumnOrder(), c.back);
        const int first = window->list().horizontalHeader()->logicalIndex(0);
        EXPECT_EQ(shown.headerData(first, Qt::Horizontal).toString(), c.firstTitle);
    }
    store.SetMark({1}, 3);
    store.SetTagged({3}, true);
    ListLook look;
    look.markColors[3] = 0x123456;
    look.tagBack = 0x654321;
    window->SetLook(look);
    const struct {
        int row;
        QColor background;
        bool bold;
    } rows[] = {{0, QColor(0xffffff), true}, {1, QColor(0x123456), false}, {3, QColor(0x654321), true}};
    for (const auto& c : rows) {
        EXPECT_EQ(shown.index(c.row, 1).data(Qt::BackgroundRole).value<QBrush>().color(), c.background) << c.row;
        EXPECT_EQ(shown.index(c.row, 1).data(Qt::FontRole).value<QFont>().bold(), c.bold) << c.row;
        EXPECT_FALSE(shown.index(c.row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
}

TEST_F(IndexWindowTest, AHeaderClickSortsAndTheSelectionStaysOnItsMessage)
{
    QSignalSpy selected(window.get(), &TFrmIndex::messageSelected);
    // Clicking the date column sorts in ascending order, which moves "party" to view row 4, and
    // the selection must follow it there.
    window->SelectEntryRow(3);  // "party"
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.back().front().toInt(), 3);
    window->list().horizontalHeader()->sectionClicked(kDateColumn);
    EXPECT_EQ(window->list().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(ShownSubjects(*window->list().model()),
              (QStringList{"Budget numbers", "AW: lunch", "lunch", "Re: budget", "party"}));
    EXPECT_EQ(window->SelectedEntryRows(), QList<int>{4});
    EXPECT_EQ(window->list().currentIndex().row(), 4);
}

TEST_F(IndexWindowTest, ClipboardRoundTripIntoAnotherMailbox)
{
    store.SetMark({2}, 5);
    Select({2, 4});
    // The copied bytes equal the messages' text. Pasting into "Other" writes exactly those bytes
    // to its mailbox file with no hint and keeps mark 5.
    window->CopySelected();
    const QByteArray copied = QApplication::clipboard()->mimeData()->data(kMessagesMimeType);
    EXPECT_EQ(copied, MessagesText(store, {2, 4}));
    EXPECT_EQ(SplitMessages(copied).size(), 2);
    ASSERT_TRUE(store.Open("Other"));
    QSignalSpy hints(window.get(), &TFrmIndex::hint);
    window->Paste();
    EXPECT_EQ(hints.size(), 0);
    EXPECT_EQ(ReadAll(Box("Other").mbx()), copied);
    EXPECT_EQ(ShownSubjects(*window->list().model()), (QStringList{"Budget numbers", "AW: lunch"}));
    EXPECT_EQ(store.entries()[0].mark, 5);

    // Plain text holds no messages, so pasting it raises a warning hint and stores nothing.
    QApplication::clipboard()->setText(QStringLiteral("just some text\r\n"));
    window->Paste();
    ASSERT_EQ(hints.size(), 1);
    EXPECT_EQ(hints.back(), (QVariantList{"Warning", "No messages found in the clipboard."}));
    EXPECT_EQ(store.entries().size(), 2u);

    ASSERT_TRUE(store.Open("Box"));
    Select({0});
    // Cutting removes the selected message from the five in Box and puts its text on the
    // clipboard.
    window->CutSelected();
    EXPECT_EQ(store.entries().size(), 4u);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(kMessagesMimeType).contains("Subject: Re: budget"));
}

TEST_F(IndexWindowTest, DraggedRowsCarryTheMailboxTheRowsAndTheMessages)
{
    ShowOnlyBar unread;
    unread.category = ShowCategory::Unread;
    // The indexes given to mimeData span several columns and come out of order. The row data still
    // names each entry once, in entry order, after the mailbox name.
    window->model().ApplyShowOnly(unread);  // rows 0 and 1 show entries 0 and 3
    const QAbstractItemModel& shown = *window->list().model();
    std::unique_ptr<QMimeData> data(shown.mimeData({shown.index(1, 0), shown.index(1, 2), shown.index(0, 1)}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(kMessageRowsMimeType), "Box\n0\n3");
    const std::optional<MessageRows> rows = ParseMessageRows(data->data(kMessageRowsMimeType));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->mailbox, "Box");
    EXPECT_EQ(rows->rows, (QList<int>{0, 3}));
    EXPECT_EQ(data->data(kMessagesMimeType), MessagesText(store, {0, 3}));
    ASSERT_TRUE(store.Open("Other"));
    EXPECT_TRUE(data->data(kMessagesMimeType).isEmpty());  // the mailbox is no longer open
}

TEST_F(IndexWindowTest, PopupCommandsActOnTheSelectedMessages)
{
    // The cases run in order on the same store, so one case can see what an earlier one did. For
    // example, the thread case expects the tag set by the case before it to be gone.
    QMenu& menu = window->popupMenu();
    const struct {
        std::initializer_list<int> select;
        QString command;
        std::function<bool(const MailStore&)> check;
        QStringList shown;
    } cases[] = {
        {{0, 3}, "Make &Read", [](const MailStore& s) { return !s.entries()[0].unread && !s.entries()[3].unread; }, {}},
        {{1}, "Make &Unread", [](const MailStore& s) { return s.entries()[1].unread && s.entries()[1].icon == 0; }, {}},
        {{4}, "Reset Status &Icon", [](const MailStore& s) { return s.entries()[4].icon == 2; }, {}},
        {{2}, "Tag M&essage", [](const MailStore& s) { return s.entries()[2].tagged; }, {}},
        {{4}, "Show Only This T&hread", [](const MailStore& s) { return !s.entries()[2].tagged; }, {"lunch", "AW: lunch"}},
        {{0}, "Show Only This Se&nder ", [](const MailStore&) { return true; }, {"lunch"}},
    };
    for (const auto& c : cases) {
        Select(c.select);
        QAction* action = FindAction(menu, c.command);
        ASSERT_TRUE(action) << c.command.toStdString();
        action->trigger();
        EXPECT_TRUE(c.check(store)) << c.command.toStdString();
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(ShownSubjects(*window->list().model()), c.shown) << c.command.toStdString();
        }
    }
}

TEST_F(IndexWindowTest, NextAndPreviousMessageMoveTheSelectionOneRow)
{
    QSignalSpy selected(window.get(), &TFrmIndex::messageSelected);
    const struct {
        std::initializer_list<int> select;
        int step;
        bool moved;
        QList<int> after;
    } cases[] = {{{1, 3}, 1, true, {2}}, {{4}, 1, false, {4}}, {{0}, -1, false, {0}}, {{3}, -1, true, {2}}};
    for (const auto& c : cases) {
        Select(c.select);
        selected.clear();
        EXPECT_EQ(window->StepSelection(c.step), c.moved);
        EXPECT_EQ(window->SelectedEntryRows(), c.after);
        EXPECT_EQ(selected.size(), c.moved ? 1 : 0);
    }
}

TEST_F(IndexWindowTest, DeleteSelectsTheRowThatTakesTheFocusedPlace)
{
    QSignalSpy selected(window.get(), &TFrmIndex::messageSelected);
    // After rows 1 and 2 are deleted, the row that takes row 1's place is selected, and
    // messageSelected reports 1.
    Select({1, 2});
    window->DeleteSelected(false);
    EXPECT_EQ(ShownSubjects(*window->list().model()), (QStringList{"Re: budget", "party", "AW: lunch"}));
    EXPECT_EQ(window->SelectedEntryRows(), QList<int>{1});
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(selected.back().front().toInt(), 1);
}

TEST_F(IndexWindowTest, MailboxesWithTheirOwnColumnsKeepThemAndTheOthersShareTheGeneralOnes)
{
    QSignalSpy general(window.get(), &TFrmIndex::generalColumnsChanged);
    // The .dat file of "Own" gives it its own layout: order "931" and a subject width of 200.
    WriteAll(Box("Own").dat(), "[Position]\r\nCustom=1\r\nColOrder=931\r\nCol0=200\r\n");
    const struct {
        QString open;
        QString order;          // shown once it is open
        int subjectWidth;
        QString changeTo;       // before the next one is opened
        QString generalOrder;   // the general layout afterwards
    } steps[] = {
        {"Own", "931", 200, "93", "125346"},
        {"Other", "125346", 130, "21", "21"},
        {"Own", "93", 200, "", "21"},
        {"Box", "21", 130, "", "21"},
    };
    // Each step opens a mailbox, checks its layout, may change the order and then opens "In".
    // Changes made in "Own" stay with it and are written to its .dat file. Changes made in a
    // mailbox without its own layout become the general one, which is why generalColumnsChanged
    // fires only once.
    for (const auto& step : steps) {
        ASSERT_TRUE(store.Open(step.open));
        EXPECT_EQ(window->ColumnOrder(), step.order) << step.open.toStdString();
        EXPECT_EQ(window->ColumnWidths()[0], step.subjectWidth) << step.open.toStdString();
        if (!step.changeTo.isEmpty())
            window->ApplyColumnOrder(step.changeTo);
        ASSERT_TRUE(store.Open("In"));
        EXPECT_EQ(window->generalColumns().order, step.generalOrder) << step.open.toStdString();
    }
    EXPECT_TRUE(ReadAll(Box("Own").dat()).contains("ColOrder=93\r\n"));
    EXPECT_EQ(general.size(), 1);
}

TEST_F(IndexWindowTest, Screenshot)
{
    store.SetMark({1}, 2);
    store.SetTagged({3}, true);
    window->SelectEntryRow(0);
    const QPixmap picture = window->grab();
    EXPECT_FALSE(picture.isNull());
    // The picture is saved only when KIVMAIL_SCREENSHOT_DIR is set; otherwise the test only checks
    // that grabbing the window gave a picture.
    const QString folder = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("message-list.png"))));
    }
}

}  // namespace
