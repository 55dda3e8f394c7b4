/*
 * Tests how the mailbox tree is built from the mail folder's files and its mail.ini, how it
 * follows store events, and how mailbox names are listed. A parameterised suite writes each case's
 * files and optional mail.ini, runs Init, then compares the dumped tree and the rewritten mail.ini
 * lines. Other tests check the error returned for a missing folder, tag and open markers, and the
 * name list.
 */
#include "common/text_file.h"
#include "mailbox_tree_fixture.h"

#include <QFile>

using namespace kiv;
using namespace kiv::test;

namespace {

// The four system mailboxes that head every dump; Trash always ends it.
const QString kSystemHead = QStringLiteral("In 0/0\nOut 0/0\nDraft 0/0\nSent 0/0\n");

struct BuildCase {
    const char* name;
    std::vector<std::pair<QString, QByteArray>> files;
    // When empty, no mail.ini is written at all.
    QByteArray mailIni;  // none when empty
    QString tree;
    QStringList mailIniAfter;
    // When set, the test creates a link named "Loop" that points back at the mail folder.
    bool loop = false;  // a link in the mail folder to the mail folder itself
};

// These are the mail.ini lines for the system mailboxes after In. The expected lists put the In
// line earlier, in the position each case dictates.
const QStringList kSystemEntries{"out,0,0", "draft,0,0", "sent,0,0", "trash,0,0"};

// In EntriesWithoutFiles, "gone" and "Work\Old" have no files and drop out of mail.ini, while
// "IN,3,1" matches in.mbx regardless of case and shows as In 3/1. In FilesWithoutEntries, Box
// takes 7/0 from its .idx and Other shows 12/4 from its .dat, yet its ini line stays "other,9,4".
// In NamesDifferingOnlyByCase, DRAFT.mbx becomes the Draft system mailbox, so "draft,0,0" is not
// added.
const BuildCase kBuildCases[] = {
    {"OnlyIn", {{"in.mbx", ""}}, "", kSystemHead + "Trash 0/0", QStringList{"in,0,0"} + kSystemEntries},
    {"EntriesWithoutFiles",
     {{"in.mbx", ""}, {"Work/Box.mbx", ""}},
     "gone,5,2\r\nWork\\Old,1,1\r\nwork\\box,4,2\r\nIN,3,1\r\n",
     "In 3/1\nOut 0/0\nDraft 0/0\nSent 0/0\nWork/\n  Box 4/2\nTrash 0/0",
     QStringList{"work\\box,4,2", "IN,3,1"} + kSystemEntries},
    {"FilesWithoutEntries",
     {{"Box.mbx", "From a\r\n"}, {"Box.idx", "0, 7, 7\r\n"}, {"Other.mbx", ""},
      {"Other.dat", "[State]\r\nTotal=12\r\nUnread=3\r\n"}, {"Third.mbx", ""}, {"Third.dat", "[State]\r\nTotal=2\r\n"}},
     "other,9,4\r\nin,1\r\n",
     "In 1/0\nOut 0/0\nDraft 0/0\nSent 0/0\nBox 7/0\nOther 12/4\nThird 2/0\nTrash 0/0",
     QStringList{"other,9,4", "in,1", "box,7,0"} + kSystemEntries},
    {"NestedFolders",
     {{"A/B/C.mbx", ""}, {"A/in.mbx", ""}, {"A/B/D/.keep", ""}, {"a.mbx", ""}, {"A/B/C.idx", "0, 2, 2\r\n"}},
     "",
     kSystemHead + "A/\n  B/\n    C 2/0\n    D/\n  in 0/0\na 0/0\nTrash 0/0",
     QStringList{"a\\b\\c,2,0", "a\\in,0,0", "a,0,0", "in,0,0"} + kSystemEntries},
    {"NamesDifferingOnlyByCase",
     {{"Work.mbx", ""}, {"work.mbx", "From x\r\n"}, {"Work/x.mbx", ""}, {"WORK/y.mbx", ""}, {"DRAFT.mbx", ""},
      {"DRAFT.dat", "[State]\r\nTotal=2\r\n"}},
     "",
     "In 0/0\nOut 0/0\nDraft 2/0\nSent 0/0\nWORK/\n  y 0/0\nWork 0/0\nTrash 0/0",
     QStringList{"work\\y,0,0", "work,0,0", "in,0,0", "out,0,0", "sent,0,0", "trash,0,0"}},
    {"EntriesThatCannotBeMailboxes",
     {{"a\\b.mbx", ""}, {"notes.txt", ""}, {"Box.MBX", ""}, {"Sub/in.MBX", ""}},
     "",
     kSystemHead + "Box 0/0\nSub/\n  in 0/0\nTrash 0/0",
     QStringList{"box,0,0", "sub\\in,0,0", "in,0,0"} + kSystemEntries,
     true},
};

class TreeBuildTest : public MailboxTreeTest, public ::testing::WithParamInterface<BuildCase> {};

}  // namespace

TEST_P(TreeBuildTest, BuildsFromFilesAndMailIni)
{
    const BuildCase& c = GetParam();
    for (const auto& [path, bytes] : c.files)
        Make(path, bytes);
    // Cases with an empty mailIni run with no mail.ini, so Init must create it.
    if (!c.mailIni.isEmpty())
        Make("mail.ini", c.mailIni);
    if (c.loop) {
        // The self-link must neither make Init fail nor appear in the dump.
        ASSERT_TRUE(QFile::link(folder.path(), Path("Loop")));
    }
    // Init returns an empty string on success and error text otherwise.
    EXPECT_EQ(tree.Init(), QString());
    EXPECT_EQ(Dump(), c.tree);
    EXPECT_EQ(MailIniLines(), c.mailIniAfter);
}

INSTANTIATE_TEST_SUITE_P(Files, TreeBuildTest, ::testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailboxTreeTest, AnEmptyMailFolderShowsTheSystemMailboxesAndAMissingOneIsReported)
{
    EXPECT_EQ(tree.Init(), QString());
    EXPECT_EQ(Dump(), kSystemHead + "Trash 0/0");
    // After the folder is removed, Init reports an error that gives the folder path twice.
    ASSERT_TRUE(QDir(folder.path()).removeRecursively());
    EXPECT_EQ(tree.Init(),
              QStringLiteral("Program Error: MbxRootNotFound\r  KivMail cannot locate mail folder %1\r  (%1)")
                  .arg(folder.path()));
}

TEST_F(MailboxTreeTest, CountsAndNewMailFollowTheStore)
{
    Make("F/G/Box.mbx");
    Make("Other.mbx");
    tree.Init();
    int changes = 0;
    // Counts every nodeChanged emission so the test can check that store events reach listeners.
    QObject::connect(&tree, &MailboxTree::nodeChanged, [&changes] { ++changes; });
    StoreOptions tagged;
    tagged.tag = true;
    // The store matches the path regardless of case. A tagged message marks Box and each of its
    // folders with "*" and opens those folders with "+".
    ASSERT_TRUE(store.StoreMessage(Message("one"), "f\\g\\box", tagged).ok);
    // The message stored with "R" leaves unread at 1, giving Box 2/1.
    ASSERT_TRUE(store.StoreMessage(Message("two", "R"), "F\\G\\Box").ok);
    EXPECT_EQ(Dump(), kSystemHead + "F/*+\n  G/*+\n    Box 2/1*\nOther 0/0\nTrash 0/0");
    EXPECT_GT(changes, 0);

    // Untag clears "*" from Box and from its folders but leaves the folders open.
    tree.Untag(Node("F\\G\\Box"));
    EXPECT_EQ(Dump(), kSystemHead + "F/+\n  G/+\n    Box 2/1\nOther 0/0\nTrash 0/0");

    tree.Tag("Other");
    ASSERT_TRUE(store.Open("Other"));  // opening a mailbox takes its highlight away
    EXPECT_TRUE(tree.IsOpen(*Node("other")));
    EXPECT_FALSE(Node("Other")->tagged);

    ASSERT_TRUE(store.Open("F\\G\\Box"));
    EXPECT_TRUE(tree.IsOpen(*Node("F\\G\\Box")));
    store.Close();
    EXPECT_FALSE(tree.IsOpen(*Node("F\\G\\Box")));

    // A rebuild drops the tag and open markers while the counts survive from the files.
    tree.Init();  // counts read back from the files
    EXPECT_EQ(Dump(), kSystemHead + "F/\n  G/\n    Box 2/1\nOther 0/0\nTrash 0/0");
}

TEST_F(MailboxTreeTest, ListsEveryMailboxName)
{
    // notes.txt is not a mailbox, and In.mbx and DRAFT.mbx coincide with system names, so they add
    // nothing.
    for (const char* path : {"In.mbx", "DRAFT.mbx", "x.mbx", "F/y.mbx", "F/in.mbx", "F/G/z.mbx", "notes.txt"})
        Make(path);
    QStringList names = MailboxTree::ListMailboxNames(folder.path());
    // That is five system names plus four of the folder's own: x, F\y, F\in and F\G\z.
    ASSERT_EQ(names.size(), 9);
    EXPECT_EQ(names.mid(0, 4), (QStringList{"In", "Out", "Draft", "Sent"}));
    EXPECT_EQ(names.back(), "Trash");
    // Only the block between the system names is sorted, since its order is not fixed.
    QStringList own = names.mid(4, 4);
    own.sort();
    EXPECT_EQ(own, (QStringList{"F\\G\\z", "F\\in", "F\\y", "x"}));
}
