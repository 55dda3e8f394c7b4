// The assistant window: what it loads, what its target box offers, and what "OK" stores.
#include "automation/assistant_lists.h"
#include "automation/gui/frm_create_filter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

namespace kiv {
namespace {

// Eight mark captions, offered in this order for "mark message". The stored target is the
// one-based position, so index 2 ("Trash later") is stored as "3", and "3" loads back as "Trash
// later".
const QStringList kMarks{"Reply", "Follow up", "Trash later", "File away", "M5", "M6", "M7", "M8"};

// The four providers feed the target box. Going by the test below: accounts for "change account",
// mailboxes for "move" and "copy", the marks for "mark message", and scripts for "run script".
FilterChoices Choices()
{
    return {[] { return QStringList{"Work", "Home"}; }, [] { return QStringList{"In", "Out", "Friends"}; },
            [] { return kMarks; }, [] { return QStringList{"Archive", "Vacation"}; }};
}

// Throws with the widget's name when no child of that type and name exists, so a renamed widget
// fails with its name rather than a null dereference.
template <typename T>
T& Child(const QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    if (!child)
        throw std::runtime_error(name);
    return *child;
}

// Copies the item texts in order, so a whole target list is compared in one expectation.
QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i));
    return items;
}

// Picks the action by its caption. An unknown caption gives findText -1, which clears the
// selection instead of failing here, so later expectations have to catch it.
void ChooseAction(TFrmCreateFilter& window, const QString& caption)
{
    QComboBox& action = Child<QComboBox>(window, "cbAction");
    action.setCurrentIndex(action.findText(caption));
}

// Members are built in declaration order: dir before lists, because lists takes Path() inside dir,
// and lists before window, which is handed lists.
class CreateFilterTest : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath("filters.ini"); }

    QTemporaryDir dir;
    // The file stays uncreated until something is stored, which EmptyFieldsAreRefused relies on.
    AssistantLists lists{Path(), "KivMail"};
    TFrmCreateFilter window{lists, Choices()};
};

TEST_F(CreateFilterTest, ActionChoosesTheTargets)
{
    window.NewFilter("From", "bob", true);
    // Only "move" and "copy" leave the target editable, so a mailbox name may be typed. "stop
    // processing" offers its single fixed entry.
    const struct {
        const char* action;
        QStringList targets;
        bool typed;
    } cases[] = {
        {"move message", {"In", "Out", "Friends"}, true},
        {"mark message", kMarks, false},
        {"change account", {"Work", "Home"}, false},
        {"run script", {"Archive", "Vacation"}, false},
        {"stop processing", {"this message"}, false},
        {"copy message", {"In", "Out", "Friends"}, true},
    };
    // All cases share one window, so each switch also proves the target box is refilled and not
    // left with the previous action's entries.
    for (const auto& c : cases) {
        ChooseAction(window, c.action);
        const QComboBox& target = Child<QComboBox>(window, "cbDest");
        EXPECT_EQ(Items(target), c.targets) << c.action;
        EXPECT_EQ(target.isEditable(), c.typed) << c.action;
        // After each switch the first entry of the new list is selected.
        EXPECT_EQ(target.currentText(), c.targets.front()) << c.action;
    }
}

// A field left empty keeps the window open with the field focused; nothing is stored.
TEST_F(CreateFilterTest, EmptyFieldsAreRefused)
{
    // Checks run header, then text, then target. In case two both text and target are empty, yet
    // focus goes to EditData. In case three a text of one space passes, and only the blank target
    // is refused.
    const struct {
        const char* header;
        const char* text;
        const char* target;
        const char* focused;
    } cases[] = {
        {"  ", "bob", "In", "cbHeader"},
        {"From", "", "", "EditData"},
        {"From", " ", " \t", "cbDest"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh window but shares the fixture's lists, so the checks after the
        // loop cover all three refusals.
        TFrmCreateFilter filter(lists, Choices());
        filter.NewFilter(c.header, c.text, true);
        Child<QComboBox>(filter, "cbDest").setEditText(c.target);
        // The window is shown first because visibility and focus only mean something for a shown
        // window.
        filter.show();
        EXPECT_FALSE(filter.Submit()) << c.focused;
        EXPECT_TRUE(filter.isVisible()) << c.focused;
        const QWidget& field = Child<QWidget>(filter, c.focused);
        // Focus may sit on the editable combo's inner line edit, hence the ancestor test.
        EXPECT_TRUE(filter.focusWidget() == &field || field.isAncestorOf(filter.focusWidget())) << c.focused;
        EXPECT_EQ(Child<QLabel>(filter, "NoticeText").text(),
                  "Field left empty, please enter\na response or abandon assistant.");
    }
    EXPECT_TRUE(lists.list(true).empty());
    // A refusal writes nothing, not even an empty file.
    EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(CreateFilterTest, OkStoresTheNewAssistant)
{
    const struct {
        const char* name;
        bool incoming;
        std::function<void(TFrmCreateFilter&)> fill;
        std::vector<TFilter> in;
        std::vector<TFilter> out;
    } cases[] = {
        {"all messages of one account", true,
         [](TFrmCreateFilter& w) {
             // Per its case name, this run choice stores the filter in the incoming and the
             // outgoing list alike, each with account Work.
             Child<QComboBox>(w, "cbRun").setCurrentIndex(2);
             Child<QComboBox>(w, "cbAccount").setCurrentText("Work");
         },
         {{"bob", "From", "move", "In", "Work", false, false}},
         {{"bob", "From", "move", "In", "Work", false, false}}},
        {"outgoing mark, not found, case sensitive", false,
         [](TFrmCreateFilter& w) {
             // Marking is the outgoing case, so only the outgoing list changes; an unchosen
             // account is stored as an empty string.
             ChooseAction(w, "mark message");
             // Index 2 of kMarks is stored as target "3".
             Child<QComboBox>(w, "cbDest").setCurrentIndex(2);
             Child<QComboBox>(w, "cbFound").setCurrentIndex(1);
             Child<QCheckBox>(w, "cbCase").setChecked(true);
         },
         {},
         {{"bob", "From", "mark", "3", "", true, true}}},
        {"a typed mailbox", true,
         [](TFrmCreateFilter& w) {
             ChooseAction(w, "copy message");
             // The surrounding spaces are trimmed on storage, and the typed header replaces the
             // "From" passed to NewFilter.
             Child<QComboBox>(w, "cbDest").setEditText(" Friends\\Bob ");
             Child<QComboBox>(w, "cbHeader").setEditText("X-Spam");
         },
         {{"bob", "X-Spam", "copy", "Friends\\Bob", "", false, false}},
         {}},
    };
    for (const auto& c : cases) {
        // A folder and lists per case, so each expectation starts from empty lists.
        QTemporaryDir folder;
        AssistantLists fresh(folder.filePath("filters.ini"), "KivMail");
        TFrmCreateFilter filter(fresh, Choices());
        filter.NewFilter("From", "bob", c.incoming);
        c.fill(filter);
        filter.show();
        EXPECT_TRUE(filter.Submit()) << c.name;
        EXPECT_FALSE(filter.isVisible()) << c.name;
        EXPECT_EQ(fresh.list(true), c.in) << c.name;
        EXPECT_EQ(fresh.list(false), c.out) << c.name;
    }
}

// The stored action is read trimmed and in lower case; a mark target that is no number
// (or no mark) shows mark 1; an account the file no longer has stays chosen.
TEST_F(CreateFilterTest, EditLoadsTheAssistantAndChangesItInPlace)
{
    // A stored action of "  MARK " shows as "mark message" and is saved as "mark". Targets "soon"
    // and "9" show "Reply" and are saved as "1". An empty account shows "all accounts". The target
    // "Somewhere else" and the account "Gone" are kept although no list offers them.
    const struct {
        TFilter stored;
        const char* action;
        const char* target;
        const char* account;
        TFilter saved;
    } cases[] = {
        {{"urgent", "Subject", "  MARK ", "soon", "Home", true, true}, "mark message", "Reply", "Home",
         {"urgent", "Subject", "mark", "1", "Home", true, true}},
        {{"urgent", "Subject", "mark", "3", "", false, false}, "mark message", "Trash later", "all accounts",
         {"urgent", "Subject", "mark", "3", "", false, false}},
        {{"urgent", "Subject", "mark", "9", "", false, false}, "mark message", "Reply", "all accounts",
         {"urgent", "Subject", "mark", "1", "", false, false}},
        {{"list", "To", "Copy", "Somewhere else", "Gone", false, false}, "copy message", "Somewhere else", "Gone",
         {"list", "To", "copy", "Somewhere else", "Gone", false, false}},
        {{"x", "%body%", "script", "Vacation", "", false, false}, "run script", "Vacation", "all accounts",
         {"x", "%body%", "script", "Vacation", "", false, false}},
    };
    // With other stored around it, the edited filter ends up at index 1 of the incoming list. The
    // final expectations show the save replaces it there without moving its neighbours.
    const TFilter other{"other", "From", "stop", "this message", "", false, false};
    for (const auto& c : cases) {
        QTemporaryDir folder;
        AssistantLists fresh(folder.filePath("filters.ini"), "KivMail");
        ASSERT_TRUE(fresh.AddEach(other, std::nullopt));
        ASSERT_TRUE(fresh.AddEach(c.stored, other));
        ASSERT_TRUE(fresh.AddEach(other, std::nullopt));
        TFrmCreateFilter filter(fresh, Choices());
        // Loads entry 1 of the incoming list.
        filter.EditFilter(true, 1);
        EXPECT_EQ(Child<QComboBox>(filter, "cbHeader").currentText(), c.stored.Header);
        EXPECT_EQ(Child<QLineEdit>(filter, "EditData").text(), c.stored.SearchText);
        EXPECT_EQ(Child<QComboBox>(filter, "cbFound").currentIndex(), c.stored.NotFound ? 1 : 0);
        EXPECT_EQ(Child<QCheckBox>(filter, "cbCase").isChecked(), c.stored.CaseSensitive);
        EXPECT_EQ(Child<QComboBox>(filter, "cbAction").currentText(), c.action);
        EXPECT_EQ(Child<QComboBox>(filter, "cbDest").currentText(), c.target);
        EXPECT_EQ(Child<QComboBox>(filter, "cbAccount").currentText(), c.account);
        EXPECT_EQ(Child<QComboBox>(filter, "cbRun").currentText(), "incoming messages");
        // When editing, the run box is fixed to the filter's direction and disabled, so OK cannot
        // move the filter to the other list.
        EXPECT_FALSE(Child<QComboBox>(filter, "cbRun").isEnabled());

        EXPECT_TRUE(filter.Submit());
        EXPECT_EQ(fresh.list(true), (std::vector<TFilter>{other, c.saved, other})) << c.action;
        EXPECT_EQ(fresh.list(false), (std::vector<TFilter>{other}));
    }
}

}  // namespace
}  // namespace kiv
