/*
 * Tests MailboxTree's Rename, Move, Delete, NewMailbox and NewFolder on a real mail folder. Each
 * case compares the bytes of every file and the tree's Dump before and after the command. Refused
 * commands must leave files, tree and open mailbox unchanged. Successful ones must move or remove
 * every file of a mailbox or folder together, follow the open mailbox to its new name, and keep
 * the counts that a fresh Init reads back.
 */
#include "mailbox_tree_fixture.h"
#include "store/mailbox_names.h"
#include "test_support.h"

#include <QFile>
#include <map>

using namespace kiv;
using namespace kiv::test;

namespace {

// The four system mailboxes as Dump shows them first, each with a total/unread of 0/0.
const QString kHead = QStringLiteral("In 0/0\nOut 0/0\nDraft 0/0\nSent 0/0\n");
// Every file sharing a mailbox's base name, which Moved treats as one unit.
const QStringList kSuffixes{".mbx", ".idx", ".dat", ".d", ".lock"};

// A mail folder of mailboxes with all their files: Box (two messages), Other, F\Inner, the
// empty G\f\x and the folder Open with the mailbox Current. Every mailbox has been opened
// and closed once, so it has an index, a state file and a lock file no one holds.
class TreeCommandTest : public MailboxTreeTest {
protected:
    void SetUp() override
    {
        for (const char* dir : {"F", "G/f", "Open"})
            ASSERT_TRUE(QDir().mkpath(Path(dir)));
        Fill("Box", 2);
        Fill("Other", 1);
        Fill("F\\Inner", 1);
        Fill("Open\\Current", 1);
        Make("G/f/x.mbx");
        for (const char* name : {"Box", "Other", "F\\Inner", "Open\\Current", "G\\f\\x"}) {
            ASSERT_TRUE(store.Open(name));
            store.Close();
        }
        Make("Box.d");
        Make("F/Inner.d");
        // Init returns an empty string when it succeeds.
        ASSERT_EQ(tree.Init(), QString());
    }

    // Every file below the mail folder with its bytes, but the list of counts.
    std::map<QString, QByteArray> Contents() const
    {
        std::map<QString, QByteArray> files;
        for (const QString& file : Files()) {
            // Directories are left out; Files marks them with a trailing slash.
            if (!file.endsWith(u'/') && file != QLatin1String("mail.ini"))
                files[file] = ReadAll(Path(file));
        }
        return files;
    }

    std::function<bool(const QString&)> Answer(bool yes)
    {
        // Each question is recorded, so tests can count how often Delete asked and read its text.
        return [this, yes](const QString& question) {
            questions.append(question);
            return yes;
        };
    }

    QStringList questions;
};

enum class Op { Rename, Move, Delete };

struct RefusalCase {
    const char* name;
    Op op;
    QString path;
    bool folder;
    QString argument;  // the new name, or the path of the node dropped on
    bool onFolder;
    QString hint;
};

// System names match without case ("trash", "out"). An empty hint means the command is refused
// without a message.
const RefusalCase kRefusals[] = {
    {"RenameIn", Op::Rename, "In", false, "Inbox", false, "Cannot rename system mailbox!"},
    {"RenameTrashByCase", Op::Rename, "trash", false, "Bin", false, "Cannot rename system mailbox!"},
    {"DeleteTrash", Op::Delete, "Trash", false, "", false, "Cannot delete system mailbox!"},
    {"DeleteOut", Op::Delete, "out", false, "", false, "Cannot delete system mailbox!"},
    {"MoveSent", Op::Move, "Sent", false, "F", true, "Cannot move system mailbox!"},
    {"RenameWithQuestionMark", Op::Rename, "Box", false, "Bad?Name", false, kInvalidNameHint},
    {"RenameWithControl", Op::Rename, "Box", false, QStringLiteral("a\x07z"), false, kInvalidNameHint},
    {"RenameToParent", Op::Rename, "F", true, "..", false, kInvalidNameHint},
    {"RenameTooLong", Op::Rename, "Box", false, QString(kMaxFileNameBytes, u'n'), false, kNameTooLongHint},
    {"MoveOntoSameName", Op::Move, "Box", false, "F", true, "Mailbox with the same name already exists!"},
    {"MoveFolderOntoSameName", Op::Move, "F", true, "G", true, "Folder with the same name already exists!"},
    {"MoveFolderWithOpenMailbox", Op::Move, "Open", true, "G", true, "Close mailbox \"Open\\Current\" first!"},
    {"MoveFolderIntoItself", Op::Move, "G", true, "G\\f", true, ""},
    {"MoveIntoOwnFolder", Op::Move, "F\\Inner", false, "F", true, ""},
    {"DeleteDeclined", Op::Delete, "Box", false, "", false, ""},
};

class TreeRefusalTest : public TreeCommandTest, public ::testing::WithParamInterface<RefusalCase> {};

}  // namespace

TEST_P(TreeRefusalTest, LeavesEverythingAsItWas)
{
    const RefusalCase& c = GetParam();
    // F gets a box.mbx so that dropping Box on F collides with a name differing only in case.
    Make("F/box.mbx");
    tree.Init();
    // Keeping Open\Current open is what blocks moving the Open folder, and the asserts at the end
    // check it stays open.
    ASSERT_TRUE(store.Open("Open\\Current"));
    const std::map<QString, QByteArray> before = Contents();
    const QString tree0 = Dump();
    MailboxNode* node = Node(c.path, c.folder);
    ASSERT_NE(node, nullptr);
    TreeResult result;
    switch (c.op) {
    case Op::Rename:
        result = tree.Rename(node, c.argument);
        break;
    case Op::Move:
        result = tree.Move(node, Node(c.argument, c.onFolder));
        break;
    case Op::Delete:
        result = tree.Delete(node, Answer(false));
        break;
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.hint, c.hint);
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(Dump(), tree0);
    EXPECT_EQ(store.openName(), "Open\\Current");
}

INSTANTIATE_TEST_SUITE_P(Commands, TreeRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct ChangeCase {
    const char* name;
    QString open;  // the mailbox open during the change
    Op op;
    QString path;
    bool folder;
    QString argument;  // the new name, or the node dropped on ("" for the top)
    bool onFolder;
    QString newPath;
    QString hint;
    QString oldFiles;  // the files that move: a mailbox's base name, or a folder with "/"
    QString newFiles;
    QString openAfter;
};

const ChangeCase kChanges[] = {
    {"RenameMailbox", "", Op::Rename, "Box", false, "Job", false, "Job", "", "Box", "Job", ""},
    {"RenameToTakenName", "", Op::Rename, "Box", false, "OTHER", false, "OTHER 0", "Name already exists!", "Box",
     "OTHER 0", ""},
    {"RenameOpenMailbox", "Box", Op::Rename, "box", false, "Job", false, "Job", "", "Box", "Job", "Job"},
    {"RenameFolder", "", Op::Rename, "F", true, "H", false, "H", "", "F/", "H/", ""},
    {"RenameFolderOfOpenMailbox", "F\\Inner", Op::Rename, "F", true, "H", false, "H", "", "F/", "H/", "H\\Inner"},
    {"MoveIntoFolder", "", Op::Move, "Box", false, "F", true, "F\\Box", "", "Box", "F/Box", ""},
    {"MoveBesideMailbox", "", Op::Move, "Box", false, "F\\Inner", false, "F\\Box", "", "Box", "F/Box", ""},
    {"MoveOpenMailbox", "Box", Op::Move, "Box", false, "G\\f", true, "G\\f\\Box", "", "Box", "G/f/Box", "G\\f\\Box"},
    {"MoveToTop", "", Op::Move, "F\\Inner", false, "", false, "Inner", "", "F/Inner", "Inner", ""},
    {"MoveFolder", "", Op::Move, "G", true, "F", true, "F\\G", "", "G/", "F/G/", ""},
    {"MoveFolderIntoOpenOnesFolder", "Open\\Current", Op::Move, "F", true, "Open\\Current", false, "Open\\F", "",
     "F/", "Open/F/", "Open\\Current"},
};

class TreeChangeTest : public TreeCommandTest, public ::testing::WithParamInterface<ChangeCase> {};

// Where a file goes: the files of the mailbox or folder `from` to `to`, the others stay.
QString Moved(const QString& file, const QString& from, const QString& to)
{
    if (from.endsWith(u'/'))
        return file.startsWith(from) ? to + file.mid(from.size()) : file;
    for (const QString& suffix : kSuffixes) {
        if (file == from + suffix)
            return to + suffix;
    }
    return file;
}

}  // namespace

TEST_P(TreeChangeTest, MovesAllFilesTogether)
{
    const ChangeCase& c = GetParam();
    if (!c.open.isEmpty()) {
        ASSERT_TRUE(store.Open(c.open));
    }
    // The entry count of the open mailbox, which must survive a rename or move of that mailbox.
    const qsizetype openEntries = static_cast<qsizetype>(store.entries().size());
    std::map<QString, QByteArray> expected;
    for (const auto& [file, bytes] : Contents())
        expected[Moved(file, c.oldFiles, c.newFiles)] = bytes;
    const QString oldBase = c.oldFiles.endsWith(u'/') ? QString() : c.oldFiles;
    if (!oldBase.isEmpty()) {
        // The lock file left behind by SetUp must move with the mailbox.
        ASSERT_TRUE(expected.count(c.newFiles + ".lock"));  // the stale lock moves as well
    }

    MailboxNode* node = Node(c.path, c.folder);
    ASSERT_NE(node, nullptr);
    const TreeResult result =
        c.op == Op::Rename ? tree.Rename(node, c.argument) : tree.Move(node, c.argument.isEmpty() ? nullptr : Node(c.argument, c.onFolder));

    ASSERT_TRUE(result.ok) << result.hint.toStdString();
    EXPECT_EQ(result.path, c.newPath);
    EXPECT_EQ(result.hint, c.hint);
    EXPECT_EQ(Contents(), expected);
    EXPECT_NE(Node(c.newPath, c.folder), nullptr);
    EXPECT_EQ(Node(c.path, c.folder), nullptr);
    EXPECT_EQ(store.openName(), c.openAfter);
    // When no mailbox stays open, no entries may remain loaded.
    EXPECT_EQ(static_cast<qsizetype>(store.entries().size()), c.openAfter.isEmpty() ? 0 : openEntries);

    // The counts go with the mailbox, and the tree read again from the files is the same.
    const QString before = Dump();
    tree.Init();
    // The "+" marks are left out, so only names and counts must match once Init reads the files
    // again.
    EXPECT_EQ(Dump().remove(u'+'), QString(before).remove(u'+'));
}

INSTANTIATE_TEST_SUITE_P(Commands, TreeChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeCommandTest, MovedMailboxKeepsItsMessagesAndCounts)
{
    // The counts shown in the tree go with the renamed node.
    ASSERT_TRUE(tree.Rename(Node("Box"), "Job").ok);
    EXPECT_EQ(Node("Job")->total, "2");
    EXPECT_EQ(Node("Job")->unread, "2");
    ASSERT_TRUE(tree.Move(Node("Job"), Node("F", true)).ok);
    ASSERT_TRUE(store.Open("F\\Job"));
    EXPECT_EQ(Subjects(), (QStringList{"m1", "m2"}));
    // The count line may be written in either case.
    EXPECT_TRUE(MailIniLines().contains("f\\job,2,2") || MailIniLines().contains("F\\Job,2,2"))
        << MailIniLines().join(u' ').toStdString();
}

TEST_F(TreeCommandTest, RenameToTheSameNameInOtherCaseIsIgnored)
{
    const std::map<QString, QByteArray> before = Contents();
    // A name that differs only in case is treated as no change at all, with no files touched.
    const TreeResult result = tree.Rename(Node("Box"), "BOX");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.path, "Box");
    EXPECT_EQ(Contents(), before);
}

namespace {

struct DeleteCase {
    const char* name;
    QString open;
    QString path;
    bool folder;
    QString gone;  // base name of the mailbox files, or a folder with "/"
    int questions;
};

// An empty mailbox is deleted without asking, and so is a folder holding only the empty x. One
// mailbox with messages means one question, also when deleting its folder.
const DeleteCase kDeletes[] = {
    {"EmptyMailbox", "", "G\\f\\x", false, "G/f/x", 0},
    {"MailboxWithMessages", "", "Box", false, "Box", 1},
    {"OpenMailbox", "box", "Box", false, "Box", 1},
    {"FolderWithEverything", "", "G", true, "G/", 0},
    {"FolderOfOpenMailbox", "F\\Inner", "F", true, "F/", 1},
};

class TreeDeleteTest : public TreeCommandTest, public ::testing::WithParamInterface<DeleteCase> {};

}  // namespace

TEST_P(TreeDeleteTest, RemovesEveryFile)
{
    const DeleteCase& c = GetParam();
    if (!c.open.isEmpty()) {
        ASSERT_TRUE(store.Open(c.open));
    }
    std::map<QString, QByteArray> expected = Contents();
    // Every file that Moved would change belongs to the deleted mailbox or folder and must be
    // gone.
    std::erase_if(expected, [&c](const auto& file) { return Moved(file.first, c.gone, "-") != file.first; });

    const TreeResult result = tree.Delete(Node(c.path, c.folder), Answer(true));

    ASSERT_TRUE(result.ok) << result.hint.toStdString();
    EXPECT_EQ(Contents(), expected);
    EXPECT_EQ(Node(c.path, c.folder), nullptr);
    EXPECT_EQ(questions.size(), c.questions);
    // Deleting the open mailbox, or its folder, closes it.
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(c.folder && Exists(c.gone));
    for (const QString& line : MailIniLines())
        EXPECT_FALSE(line.startsWith(QString(c.gone).replace(u'/', u'\\'), Qt::CaseInsensitive)) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, TreeDeleteTest, ::testing::ValuesIn(kDeletes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeCommandTest, DeleteAsksOnceAndNamesTheMailbox)
{
    tree.Delete(Node("Box"), Answer(false));
    EXPECT_EQ(questions, QStringList{"Mailbox \"Box\" may not be empty!\nAre you sure you want to delete it?\n"
                                     "This operation cannot be undone."});
}

TEST_F(TreeCommandTest, FolderWithMailboxFilesNotShownStays)
{
    // The twin differs from Inner.mbx only in case and gets no node of its own. Deleting F must
    // stop, name it in the hint, and leave it untouched.
    Make("F/inner.mbx", "From a\r\n\r\nhidden twin\r\n");  // "Inner" is shown, its twin is not
    tree.Init();
    const TreeResult result = tree.Delete(Node("F", true), Answer(true));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.hint.contains("inner.mbx"));
    EXPECT_EQ(ReadAll(Path("F/inner.mbx")), "From a\r\n\r\nhidden twin\r\n");
    EXPECT_NE(Node("F", true), nullptr);
}

TEST_F(TreeCommandTest, NodeOfAMissingMailboxFileStays)
{
    // A mailbox whose file is already missing cannot be deleted, and its node stays.
    ASSERT_TRUE(QFile::remove(Path("Box.mbx")));
    EXPECT_FALSE(tree.Delete(Node("Box"), Answer(true)).ok);
    EXPECT_NE(Node("Box"), nullptr);
}

TEST_F(TreeCommandTest, NewMailboxesAndFoldersGetFreeNames)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(tree.NewMailbox(nullptr, "New Mailbox").ok);
    EXPECT_EQ(tree.NewMailbox(Node("F", true), "new mailbox").path, "F\\new mailbox");
    EXPECT_EQ(tree.NewMailbox(Node("F\\Inner"), "Inner").path, "F\\Inner 0");
    // A mailbox node as parent puts the new one beside it, at the top here. "in" collides with In
    // and becomes "in 0".
    EXPECT_EQ(tree.NewMailbox(Node("Sent"), "in").path, "in 0");
    EXPECT_EQ(tree.NewFolder(Node("G\\f", true), "New Folder").path, "G\\f\\New Folder");
    // A folder name is checked against mailboxes too, so "box" becomes "box 0".
    EXPECT_EQ(tree.NewFolder(nullptr, "box").path, "box 0");
    EXPECT_EQ(tree.NewMailbox(nullptr, "a/b").hint, kInvalidNameHint);
    EXPECT_EQ(Dump(), kHead +
                          "Box 2/2\nbox 0/\nF/+\n  Inner 1/1\n  Inner 0 0/0\n  new mailbox 0/0\nG/\n  f/+\n"
                          "    New Folder/\n    x 0/0\nin 0 0/0\nNew Mailbox 0/0\nNew Mailbox 0 0/0\n"
                          "New Mailbox 1 0/0\nOpen/\n  Current 1/1\nOther 1/1\nTrash 0/0");
    for (const char* file : {"New Mailbox.mbx", "New Mailbox 0.mbx", "New Mailbox 1.mbx", "F/Inner 0.mbx", "in 0.mbx"}) {
        EXPECT_EQ(ReadAll(Path(file)), QByteArray()) << file;
        // New mailbox files start empty and are readable and writable by the owner only.
        EXPECT_EQ(QFile::permissions(Path(file)), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << file;
    }
    EXPECT_TRUE(QFileInfo(Path("G/f/New Folder")).isDir());
    EXPECT_TRUE(QFileInfo(Path("box 0")).isDir());
    // After reading the files again, the last of the three new mailboxes is still found.
    tree.Init();
    EXPECT_NE(Node("New Mailbox 1"), nullptr);
}
