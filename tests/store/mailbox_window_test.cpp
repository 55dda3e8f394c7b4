/*
 * Tests the mailboxes window, its tree model and the mailbox properties dialog through the GUI
 * classes. A scripted UI stands in for all prompts: it answers from queues and records what was
 * asked. The fixture fills three mailboxes, applies settings and runs Init. Tests then drive
 * selection, context-menu actions and model drag and drop, and check the tree, the files on disk
 * and the signals. Short nested event loops let the delayed open and queued work run before the
 * checks.
 */
#include "common/ini_file.h"
#include "store/address_entry_drag.h"
#include "store/gui/frm_mail_prop.h"
#include "store/gui/frm_mailboxes.h"
#include "store/gui/mailbox_tree_model.h"
#include "store/mailbox_password.h"
#include "store/message_mime_types.h"
#include "store_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

using namespace kiv;
using namespace kiv::test;

namespace {

// AskName and AskPassword pop the next queued answer and return nullopt, as a cancelled prompt
// would, once the queue runs dry. Confirm always says yes, and hints and errors are only
// collected.
class ScriptedTreeUi : public MailboxTreeUi {
public:
    std::optional<QString> AskName(const QString& title, const QString&, const QString& value) override
    {
        // Records the title and the suggested value joined by "|", for example "New mailbox
        // name|New Mailbox".
        asked.append(title + u'|' + value);
        return Next(names);
    }
    bool Confirm(const QString& question) override
    {
        questions.append(question);
        return true;
    }
    void Hint(const QString& text) override { hints.append(text); }
    void ShowError(const QString& text) override { errors.append(text); }
    std::optional<QString> AskPassword(const QString&) override { return Next(passwords); }

    std::deque<QString> names;
    std::deque<QString> passwords;
    QStringList asked, questions, hints, errors;

private:
    static std::optional<QString> Next(std::deque<QString>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Runs a nested event loop for the given time so timers and queued calls can fire inside a test.
void Wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Grabs a window; saves it under `name` when screenshots are asked for.
void Screenshot(QWidget& window, const QString& name)
{
    const QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    // The shot is only written to disk when the variable names a folder; otherwise the test just
    // checks that the grab worked.
    const QString dir = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(shot.save(QDir(dir).filePath(name), "PNG"));
    }
}

// Box holds three unread messages, Read two read ones, F\Inner one; Box is protected.
class MailboxWindowTest : public StoreTest {
protected:
    // F/Sub is made empty so it shows as a bare folder. The first settings field is singleClick,
    // so selecting a mailbox opens it after a delay.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(Path("F/Sub")));
        Fill("Box", 3);
        Fill("Read", 2, "R");
        Fill("F\\Inner", 1);
        window.SetSettings(MailboxTreeSettings{true, 100, false, false, "123456"});
        window.Init();
    }

    // Maps a tree path to a model index; column 1 holds the total and column 2 the unread count.
    QModelIndex Index(const QString& path, bool folder = false, int column = 0)
    {
        return window.model().IndexOf(window.tree().Find(path, folder), column);
    }
    QAction* Action(const QString& text)
    {
        // Matches the exact menu text, "&" mnemonic included; a missing action adds a non-fatal
        // failure.
        for (QAction* action : window.menu().actions()) {
            if (action->text() == text)
                return action;
        }
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
    }
    void Choose(const QString& path, bool folder = false)
    {
        // Setting the current index goes through the same handling as a click.
        window.view().setCurrentIndex(Index(path, folder));
    }
    QStringList TopLevel()
    {
        QStringList names;
        for (int row = 0; row < window.model().rowCount(); ++row)
            names.append(window.model().index(row, 0).data().toString());
        return names;
    }
    // Until the delayed open has run, if one was asked for.
    void WaitForOpen()
    {
        // Drag stays disabled while an open is pending. This polls for up to 200 × 10 ms and then
        // waits 20 ms more so the activation signal has been emitted.
        for (int i = 0; i < 200 && !window.view().dragEnabled(); ++i)
            Wait(10);
        Wait(20);
    }
    static void Settle()
    {
        // A second pass runs work queued by events handled in the first.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ScriptedTreeUi treeUi;
    TFrmMailboxes window{store, &treeUi};
    QStringList activated;
    // The connection is made at construction, so every mailboxActivated from the start of a test
    // is recorded.
    QMetaObject::Connection recording =
        QObject::connect(&window, &TFrmMailboxes::mailboxActivated, [this](const QString& name) { activated.append(name); });
};

}  // namespace

TEST_F(MailboxWindowTest, ShowsTheTreeWithItsCounts)
{
    MailboxTreeModel& model = window.model();
    // System mailboxes come first, then the mailbox's own entries in name order, with Trash last.
    EXPECT_EQ(TopLevel(), (QStringList{"In", "Out", "Draft", "Sent", "Box", "F", "Read", "Trash"}));
    EXPECT_EQ(Index("Box", false, 1).data().toString(), "3");
    EXPECT_EQ(Index("Box", false, 2).data().toString(), "3");
    EXPECT_EQ(Index("Read", false, 2).data().toString(), "0");
    // A mailbox with unread messages is bold; a fully read one gives no font at all.
    EXPECT_TRUE(Index("Box").data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(Index("Read").data(Qt::FontRole).isValid());
    EXPECT_EQ(model.Image(*window.tree().Find("In")), 4);
    EXPECT_EQ(model.Image(*window.tree().Find("Trash")), 7);
    EXPECT_EQ(model.Image(*window.tree().Find("F", true)), 2);

    // The count columns are hidden: the hint names the counts.
    EXPECT_TRUE(window.view().isColumnHidden(1));
    // With both count columns hidden, the tooltip carries both counts.
    EXPECT_EQ(Index("Box").data(Qt::ToolTipRole).toString(), "Box\nTotal: 3, Unread: 3");
    std::vector<std::pair<bool, bool>> toggled;
    QObject::connect(&window, &TFrmMailboxes::countColumnsToggled,
                     [&toggled](bool total, bool unread) { toggled.emplace_back(total, unread); });
    // Showing the total column takes the total out of the tooltip, and the signal reports the
    // visibility as (total, unread).
    Action("Show &Total Messages")->trigger();
    EXPECT_FALSE(window.view().isColumnHidden(1));
    EXPECT_TRUE(window.view().isColumnHidden(2));
    EXPECT_EQ(Index("Box").data(Qt::ToolTipRole).toString(), "Box\nUnread: 3");
    EXPECT_EQ(toggled, (std::vector<std::pair<bool, bool>>{{true, false}}));

    // Counts and new mail follow the store.
    StoreOptions tagged;
    tagged.tag = true;
    // A tagged message in F\Inner raises Inner's total from 1 to 2, expands F and highlights it.
    ASSERT_TRUE(store.StoreMessage(Message("new"), "F\\Inner", tagged).ok);
    EXPECT_EQ(Index("F\\Inner", false, 1).data().toString(), "2");
    EXPECT_TRUE(window.view().isExpanded(Index("F", true)));
    EXPECT_TRUE(Index("F", true).data(Qt::BackgroundRole).isValid());
    Choose("F\\Inner");
    EXPECT_FALSE(Index("F", true).data(Qt::BackgroundRole).isValid());  // selecting takes the highlight away

    // "Refresh" reads the tree again and shows the open mailbox.
    ASSERT_TRUE(store.Open("F\\Inner"));
    Choose("Box");
    window.view().collapse(Index("F", true));
    Action("&Refresh")->trigger();
    EXPECT_TRUE(window.view().isExpanded(Index("F", true)));
    EXPECT_EQ(window.view().currentIndex(), Index("F\\Inner"));
    EXPECT_EQ(window.model().Image(*window.tree().Find("F\\Inner")), 1);
}

TEST_F(MailboxWindowTest, OpensOnlyTheLastOfQuickSelections)
{
    // Four selections come faster than the open delay, so only the last one opens and drag stays
    // off until then.
    Choose("Box");
    Choose("F", true);
    Choose("Read");
    Choose("F\\Inner");
    EXPECT_FALSE(window.view().dragEnabled());
    EXPECT_TRUE(activated.isEmpty());
    WaitForOpen();
    EXPECT_EQ(activated, QStringList{"F\\Inner"});
    EXPECT_TRUE(window.view().dragEnabled());

    ASSERT_TRUE(store.Open("Box"));
    EXPECT_EQ(window.model().Image(*window.tree().Find("Box")), 1);
    Choose("Box");  // the open mailbox and folders open nothing
    WaitForOpen();
    Choose("F", true);
    WaitForOpen();
    EXPECT_EQ(activated, QStringList{"F\\Inner"});

    // In double-click mode, a selection alone opens nothing; only the view's activated signal
    // does.
    MailboxTreeSettings doubleClick;
    doubleClick.singleClick = false;
    window.SetSettings(doubleClick);
    Choose("Read");
    WaitForOpen();
    EXPECT_EQ(activated.size(), 1);
    Q_EMIT window.view().activated(Index("Read"));  // a double click or Enter
    WaitForOpen();
    EXPECT_EQ(activated, (QStringList{"F\\Inner", "Read"}));
}

TEST_F(MailboxWindowTest, MenuCommandsCreateRenameAndDelete)
{
    MailboxTreeSettings settings;
    settings.singleClick = false;
    window.SetSettings(settings);
    // New Mailbox creates the mailbox inside the selected folder, writes F/Lists.mbx and selects
    // it.
    Choose("F", true);
    treeUi.names = {"Lists"};
    Action("New &Mailbox")->trigger();
    EXPECT_EQ(treeUi.asked, QStringList{"New mailbox name|New Mailbox"});
    ASSERT_NE(window.tree().Find("F\\Lists"), nullptr);
    EXPECT_EQ(window.view().currentIndex(), Index("F\\Lists"));
    EXPECT_TRUE(QFileInfo::exists(Path("F/Lists.mbx")));

    // Renaming a system mailbox only hints and never asks for a name, so asked still holds one
    // entry.
    Choose("In");
    Action("Re&name")->trigger();
    EXPECT_EQ(treeUi.hints, QStringList{"Cannot rename system mailbox!"});
    EXPECT_EQ(treeUi.asked.size(), 1);

    Choose("Box");
    // "read" clashes with Read regardless of case. The rename still happens, under "read 0", after
    // the hint.
    treeUi.names = {"read"};
    Action("Re&name")->trigger();
    EXPECT_EQ(treeUi.hints.back(), "Name already exists!");
    EXPECT_NE(window.tree().Find("read 0"), nullptr);
    EXPECT_TRUE(QFileInfo::exists(Path("read 0.mbx")));

    // setData with EditRole takes the same path as typing in the view, and the rename lands after
    // events are processed.
    window.model().setData(Index("read 0"), "Saved", Qt::EditRole);  // the in-place edit
    Settle();
    EXPECT_NE(window.tree().Find("Saved"), nullptr);

    Choose("Saved");
    // Confirm always agrees, so both the node and Saved.mbx go.
    Action("&Delete")->trigger();
    EXPECT_EQ(treeUi.questions.size(), 1);
    EXPECT_EQ(window.tree().Find("Saved"), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Path("Saved.mbx")));
}

TEST_F(MailboxWindowTest, DroppedMessagesAreMovedOrCopied)
{
    // With Box open, store.entries() gives Box's messages after each drop.
    ASSERT_TRUE(store.Open("Box"));
    const struct {
        QByteArray rows;
        QString target;
        bool folder;
        Qt::DropAction action;
        size_t boxAfter;
        QString readTotal;
        QString hint;
    } drops[] = {
        {"Box\n0\n2\n", "Read", false, Qt::MoveAction, 1, "4", ""},
        {"box\n0\n", "Read", false, Qt::CopyAction, 1, "5", ""},
        {"Box\n0\n", "F", true, Qt::MoveAction, 1, "5", "Messages cannot be placed in folders\r- please drop message on mailbox"},
        {"Read\n0\n", "Read", false, Qt::MoveAction, 1, "5", ""},
    };
    for (const auto& drop : drops) {
        treeUi.hints.clear();
        QMimeData data;
        data.setData(kMessageRowsMimeType, drop.rows);
        EXPECT_TRUE(window.model().dropMimeData(&data, drop.action, -1, -1, Index(drop.target, drop.folder)));
        Settle();
        EXPECT_EQ(store.entries().size(), drop.boxAfter) << drop.rows.constData();
        EXPECT_EQ(Index("Read", false, 1).data().toString(), drop.readTotal) << drop.rows.constData();
        EXPECT_EQ(treeUi.hints.join(u' '), drop.hint);
    }
}

TEST_F(MailboxWindowTest, DraggedMailboxesMoveOntoFolders)
{
    // Trash cannot be dragged, so no mime data is made for it.
    EXPECT_EQ(window.model().mimeData({Index("Trash")}), nullptr);
    // The caller owns the data mimeData returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(window.model().mimeData({Index("Read")}));
    ASSERT_TRUE(data);
    ASSERT_TRUE(window.model().dropMimeData(data.get(), Qt::MoveAction, -1, -1, Index("F\\Sub", true)));
    Settle();
    EXPECT_NE(window.tree().Find("F\\Sub\\Read"), nullptr);
    EXPECT_TRUE(QFileInfo::exists(Path("F/Sub/Read.mbx")));

    data.reset(window.model().mimeData({Index("F", true)}));
    // A drop on Box places F beside it at the top, where F already is. Nothing moves and no hint
    // appears.
    ASSERT_TRUE(window.model().dropMimeData(data.get(), Qt::MoveAction, -1, -1, Index("Box")));  // beside Box: the top
    Settle();
    EXPECT_TRUE(treeUi.hints.isEmpty());
    EXPECT_NE(window.tree().Find("F\\Sub\\Read"), nullptr);

    data.reset(window.model().mimeData({Index("F", true)}));
    // A folder cannot be moved into its own subfolder, so F stays where it is.
    ASSERT_TRUE(window.model().dropMimeData(data.get(), Qt::MoveAction, -1, -1, Index("F\\Sub", true)));
    Settle();
    EXPECT_NE(window.tree().Find("F", true), nullptr);  // not into itself
}

// An entry dropped on a folder or on the empty space gets a mailbox of its own there; one
// dropped on a mailbox files into that mailbox.
TEST_F(MailboxWindowTest, DroppedAddressEntriesNameTheirMailbox)
{
    QStringList dropped;
    QObject::connect(&window, &TFrmMailboxes::addressEntryDropped,
                     [&dropped](const QString& mailbox, const QString& addresses) { dropped.append(mailbox + u'|' + addresses); });
    // An empty target is the view's empty space. "Dr. Who?" loses its "?", a second "Dr. Who"
    // clashes and becomes "Dr. Who 0", and a drop on Box files into Box.
    const struct {
        QString nickname;
        QString target;
        bool folder;
        QString mailbox;
        QString file;
    } drops[] = {
        {"Bob", "F", true, "F\\Bob", "F/Bob.mbx"},
        {"Dr. Who?", "", true, "Dr. Who", "Dr. Who.mbx"},
        {"Dr. Who", "", true, "Dr. Who 0", "Dr. Who 0.mbx"},
        {"Ann", "Box", false, "Box", "Box.mbx"},
    };
    for (const auto& drop : drops) {
        dropped.clear();
        QMimeData data;
        data.setData(kAddressEntryMimeType, AddressEntryDragText({drop.nickname, "x@example.com"}));
        const QModelIndex target = drop.target.isEmpty() ? QModelIndex() : Index(drop.target, drop.folder);
        // Each target must accept the entry before it is dropped.
        ASSERT_TRUE(window.model().canDropMimeData(&data, Qt::CopyAction, -1, -1, target));
        ASSERT_TRUE(window.model().dropMimeData(&data, Qt::CopyAction, -1, -1, target));
        Settle();
        EXPECT_EQ(dropped, QStringList{drop.mailbox + "|x@example.com"}) << drop.nickname.toStdString();
        EXPECT_NE(window.tree().Find(drop.mailbox), nullptr) << drop.nickname.toStdString();
        EXPECT_TRUE(QFileInfo::exists(Path(drop.file))) << drop.nickname.toStdString();
    }
    // The new mailbox file stays empty; the entry only names it.
    EXPECT_EQ(ReadAll(Path("F/Bob.mbx")), QByteArray());
}

// The privacy label asks for the program's privacy options, from a locked window too.
TEST_F(MailboxWindowTest, PrivacyLabelAsksForThePrivacyOptions)
{
    ASSERT_TRUE(SetMailboxPassword(Box("Box").dat(), "pw"));
    // The wrong password opens the dialog locked, yet the privacy label must stay usable.
    treeUi.passwords = {"wrong"};
    TFrmMailProp properties(Box("Box"), "123456", treeUi);
    int asked = 0;
    QObject::connect(&properties, &TFrmMailProp::privacyOptionsRequested, &properties, [&] { ++asked; });
    auto* label = properties.findChild<QLabel*>("PrivacyLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isEnabled());
    // The signal is emitted directly, in place of clicking the link.
    Q_EMIT label->linkActivated("privacy");
    EXPECT_EQ(asked, 1);
}

TEST_F(MailboxWindowTest, PropertiesWindowGuardsItsMailbox)
{
    const MailboxLocation box = Box("Box");
    ASSERT_TRUE(SetMailboxPassword(box.dat(), "pw"));

    treeUi.passwords = {"wrong"};
    TFrmMailProp locked(box, "123456", treeUi);
    // When locked, every line edit shows the same fixed text and every check box is disabled.
    EXPECT_TRUE(locked.locked());
    EXPECT_EQ(locked.windowTitle(), "Locked, wrong password for Box");
    for (QLineEdit* field : locked.findChildren<QLineEdit*>())
        EXPECT_EQ(field->text(), "LlypOqp...");
    for (QCheckBox* check : locked.findChildren<QCheckBox*>())
        EXPECT_FALSE(check->isEnabled());

    treeUi.passwords = {"pw"};
    TFrmMailProp properties(box, "123456", treeUi);
    EXPECT_EQ(properties.windowTitle(), "Properties for Box");
    const QList<QLineEdit*> fields = properties.findChildren<QLineEdit*>();
    // The first field shows the stored password; the second is set to a different value below.
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0]->text(), "pw");
    QList<QCheckBox*> checks = properties.findChildren<QCheckBox*>();
    ASSERT_EQ(checks.size(), 11);  // custom, nine columns, protection
    checks[0]->setChecked(true);
    checks[3]->setChecked(false);  // Date
    checks[7]->setChecked(true);   // Custom 1
    fields[1]->setText("other");
    // Accepting with mismatched passwords reports the error and turns protection off. The column
    // order and the Custom flag are still saved.
    properties.accept();
    EXPECT_EQ(treeUi.errors, QStringList{"Entered passwords do not match, protection disabled!"});
    const IniFile dat = IniFile::Load(box.dat());
    EXPECT_EQ(dat.ReadString("Position", "ColOrder", ""), "124567");
    EXPECT_TRUE(dat.ReadBool("Position", "Custom", false));
    EXPECT_FALSE(IsMailboxProtected(box.dat()));
}

TEST_F(MailboxWindowTest, Screenshots)
{
    // Builds a fuller tree for the picture, nested folders included. It also turns on the two
    // settings flags that SetUp left false.
    ASSERT_TRUE(QDir().mkpath(Path("Lists/Archive")));
    Fill("Lists\\Qt", 4, "R");
    Fill("Lists\\Archive\\2025", 12, "R");
    Fill("Friends", 2, "U");
    ASSERT_TRUE(store.Open("Box"));
    window.SetSettings(MailboxTreeSettings{true, 100, true, true, "123456"});
    window.Init();
    StoreOptions tagged;
    tagged.tag = true;
    ASSERT_TRUE(store.StoreMessage(Message("new"), "F\\Inner", tagged).ok);
    // Lists is expanded so its nested mailboxes appear in the shot.
    window.tree().SetExpanded(window.tree().Find("Lists", true), true);
    window.resize(280, 360);
    Screenshot(window, "mailbox-tree.png");

    ASSERT_TRUE(SetMailboxPassword(Box("Box").dat(), "pw"));
    treeUi.passwords = {"pw"};
    TFrmMailProp properties(Box("Box"), "123456", treeUi);
    // The dialog is grabbed at its natural size.
    properties.adjustSize();
    Screenshot(properties, "mailbox-properties.png");
}
