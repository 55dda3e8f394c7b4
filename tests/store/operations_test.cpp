/*
 * Exercises a mail store on a fresh temporary folder: deleting, moving and copying messages,
 * compressing a mailbox file, emptying the trash, removing attachment files, mailbox passwords and
 * name checks. Most tests open a mailbox with store.Open, act on rows of store.entries(), counted
 * from 0, and then check both the entries in memory and the files on disk: the mailbox text, its
 * index, its deletion list and its temp file. Row r is message number r+1 until a compression
 * renumbers the file. Stopping and failing paths are steered through the scripted window, whose
 * stopAt, passwords and answers must be set before the call they steer.
 */
#include "common/ini_file.h"
#include "common/text_file.h"
#include "crypt/password_scramble.h"
#include "store/compressor.h"
#include "store/deletion_list.h"
#include "store/mailbox_file.h"
#include "store/mailbox_password.h"
#include "store_fixture.h"

#include <QDir>
#include <QFile>
#include <algorithm>

using namespace kiv;
using namespace kiv::test;

namespace {

// Turns entries into their message numbers, in entry order, so a whole listing is compared in one
// check.
std::vector<int> Numbers(const IndexEntries& items)
{
    std::vector<int> numbers;
    for (const IndexItem& item : items)
        numbers.push_back(item.number);
    return numbers;
}

}  // namespace

TEST_F(StoreTest, DeleteRecordsNumbersAndCopiesToTrash)
{
    Fill("Box", 10);
    ASSERT_TRUE(store.Open("Box"));
    // Taken before deleting, so the check below shows that deletion leaves the mailbox text as it
    // was and only records numbers in the deletion list.
    const QByteArray before = ReadAll(Box("Box").mbx());
    // Row 4 is marked read and given mark 3, so the copy in Trash can be checked for the Status
    // and X-Mark lines it carries.
    store.ToggleUnread({4}, false);
    store.SetMark({4}, 3);
    ASSERT_TRUE(store.DeleteMessages({1, 4, 7}, true, false));
    // Rows 1, 4 and 7 are messages 2, 5 and 8: the deletion list holds message numbers, not rows.
    EXPECT_EQ(ReadDeletionList(Box("Box").deletions()), (std::vector<int>{2, 5, 8}));
    EXPECT_EQ(store.entries().size(), 7u);
    EXPECT_EQ(Numbers(store.entries()), (std::vector<int>{1, 3, 4, 6, 7, 9, 10}));
    EXPECT_EQ(ReadAll(Box("Box").mbx()), before);
    QByteArrayList trashed;
    // The copy of m5 is message 2 of Trash, the second of the three copied rows, and a last index
    // of 3 shows that three messages arrived.
    ASSERT_TRUE(ExtractLines(2, 0, Box("Trash").mbx(), trashed, -1).ok);
    EXPECT_TRUE(trashed.contains("Subject: m5"));
    EXPECT_TRUE(trashed.contains("Status: R"));
    EXPECT_TRUE(trashed.contains("X-Mark: 3"));
    EXPECT_EQ(FindLastIndex(Box("Trash").mbx()), 3);

    ASSERT_TRUE(store.DeleteMessages({0}, false, false));  // for good: no copy
    EXPECT_EQ(FindLastIndex(Box("Trash").mbx()), 3);
    // With Trash itself open, the next deletion asks for a copy, yet Trash must still hold three
    // messages while its listing drops to two rows.
    ASSERT_TRUE(store.Open("Trash"));
    ASSERT_TRUE(store.DeleteMessages({0}, true, false));  // in Trash itself: never copied
    EXPECT_EQ(FindLastIndex(Box("Trash").mbx()), 3);
    EXPECT_EQ(store.entries().size(), 2u);
}

TEST_F(StoreTest, MassDeleteKeepsTheRightEntries)
{
    QByteArray many;
    // 3000 small messages written straight into the file, so the store has to index them all on
    // the first open.
    for (int i = 1; i <= 3000; ++i)
        many += "From x\r\nSubject: " + QByteArray::number(i) + "\r\nStatus: R\r\n\r\nb\r\n";
    WriteAll(Box("Big").mbx(), many);
    ASSERT_TRUE(store.Open("Big"));
    QList<int> odd;
    // Rows 0, 2, ... 2998 are messages 1, 3, ... 2999, so the first kept entry must be message 2
    // and the last message 3000.
    for (int row = 0; row < 3000; row += 2)
        odd.append(row);
    ASSERT_TRUE(store.DeleteMessages(odd, false, false));
    ASSERT_EQ(store.entries().size(), 1500u);
    EXPECT_EQ(store.entries()[0].number, 2);
    EXPECT_EQ(store.entries().back().number, 3000);
    EXPECT_EQ(ReadDeletionList(Box("Big").deletions()).size(), 1500u);
}

// A reply, forward or bounce sets the row's icon kind; the latest one counts and the read
// state stays.
TEST_F(StoreTest, ARowRepliedForwardedOrBouncedShowsIt)
{
    Fill("Box", 1, QStringLiteral("R"));
    ASSERT_TRUE(store.Open("Box"));
    // Each step gives a letter and the icon expected after it; the '?' step expects the icon from
    // 'B' to stay, so an unknown letter changes nothing.
    const struct {
        char letter;
        int icon;
    } steps[] = {{'W', 6}, {'F', 10}, {'B', 14}, {'?', 14}};
    for (const auto& step : steps) {
        store.UpdateIndexIcons(0, step.letter);
        EXPECT_EQ(store.entries()[0].icon, step.icon) << step.letter;
    }
    store.UpdateIndexIcons(5, 'W');  // no such row: nothing happens
    EXPECT_EQ(store.entries().size(), 1u);
}

TEST_F(StoreTest, MoveNeverDeletesWhatCouldNotBeFiled)
{
    Fill("Box", 3);
    ASSERT_TRUE(store.Open("Box"));
    // A directory named Full.mbx makes the target mailbox unwritable, so filing into it fails the
    // way a full disk would.
    ASSERT_TRUE(QDir(folder.path()).mkpath("Full.mbx"));
    EXPECT_FALSE(store.MoveMessages({0, 1}, "Full"));
    EXPECT_EQ(store.entries().size(), 3u);
    // No deletion list shows the source rows were not marked deleted after the failed filing, and
    // no In mailbox shows the messages did not land elsewhere.
    EXPECT_FALSE(QFile::exists(Box("Box").deletions()));
    EXPECT_FALSE(QFile::exists(Box("In").mbx()));
    ASSERT_FALSE(ui.errors.isEmpty());
    EXPECT_EQ(ui.errors.back(), "Could not add the message to the mailbox Full,\rmost likely due to lack of free space!");

    // Moving into an ordinary mailbox then works: one row leaves the listing and one message
    // arrives in Archive.
    EXPECT_TRUE(store.MoveMessages({0}, "Archive"));
    EXPECT_EQ(store.entries().size(), 2u);
    EXPECT_EQ(FindLastIndex(Box("Archive").mbx()), 1);
}

TEST_F(StoreTest, CopyNeverFilesAMessageThatCouldNotBeRead)
{
    Fill("Box", 3);
    ASSERT_TRUE(store.Open("Box"));
    // Cutting the mailbox to 10 bytes puts row 2 past the end of the file, so its message cannot
    // be read.
    QFile::resize(Box("Box").mbx(), 10);
    EXPECT_FALSE(store.CopyMessages({2}, "Archive"));
    // A failed read files nothing, not even an empty Archive file, and the move that follows also
    // fails and keeps all three rows.
    EXPECT_FALSE(QFile::exists(Box("Archive").mbx()));
    EXPECT_FALSE(store.MoveMessages({2}, "Archive"));
    EXPECT_EQ(store.entries().size(), 3u);
}

TEST_F(StoreTest, AShiftedRangeIsReadByNumberAndTheIndexRebuiltNextTime)
{
    Fill("Box", 3);
    ASSERT_TRUE(store.Open("Box"));
    // Prepending a 10-byte line shifts every message, so all offsets in the loaded index are 10
    // bytes short.
    WriteAll(Box("Box").mbx(), "preamble\r\n" + ReadAll(Box("Box").mbx()));
    // Message 2 is still read whole from its separator line, and the store then flags its index as
    // stale.
    const std::optional<QByteArray> second = store.ReadMessage(1);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->startsWith("From "));
    EXPECT_TRUE(second->contains("Subject: m2"));
    EXPECT_TRUE(store.indexStale());
    store.Close();
    EXPECT_TRUE(ReadAll(Box("Box").idx()).startsWith("0, 3, 3"));
    ASSERT_TRUE(store.Open("Box"));
    // The first separator now sits at byte 10, so searching from byte 12 finds the second
    // message's separator, where the rebuilt index must point.
    EXPECT_EQ(store.entries()[1].offset, ReadAll(Box("Box").mbx()).indexOf("From ", 12));
}

class Compression : public StoreTest {
protected:
    // Reads message `number` of Box as lines without their line ends, so a stored message can be
    // compared line by line.
    QByteArrayList Stored(int number) const
    {
        QByteArrayList lines;
        EXPECT_TRUE(ExtractLines(number, 0, Box("Box").mbx(), lines, -1).ok);
        return lines;
    }
};

TEST_F(Compression, RewritesStatusAndMarkFromTheIndexAndDropsDeleted)
{
    // The leading SYSTEM:FIND line comes before the first separator and must be dropped; messages
    // 5 and 8 have no index entry, and message 5 has a Status line only in its body.
    WriteAll(Box("Box").mbx(),
             "SYSTEM:FIND\r\n"
             "From a\r\nSubject: one\r\nStatus: U\r\n\r\nbody 1\r\n"                    // 1: icon 6, mark 2
             "From b\r\nSubject: two\r\nStatus: UQ\r\nX-Mark: 7\r\n\r\nbody 2\r\n"      // 2: icon 2, mark 0
             "From c\r\nSubject: three\r\nStatus: RD\r\n\r\nbody 3\r\n"                 // 3: D letter
             "From d\r\nSubject: four\r\n\r\nbody 4\r\n"                                // 4: in the .d
             "From e\r\nSubject: five\r\n\r\nStatus: U in the body\r\n"                 // 5: no index entry
             "From f\r\nX-Encrypted-By: KivMail 1.1\r\nStatus: R\r\n\r\nCIPHER\r\n"      // 6: encrypted
             "From g\r\nSubject: seven\r\nStatus: UX\r\n\r\nbody 7\r\n"                // 7: letters from the index
             "From h\r\nStatus: UX\r\n\r\nbody 8\r\n");                                  // 8: X, not ours
    // The index rows cover messages 1, 2, 6 and 7; their second field is the icon and their
    // twelfth the mark, matching the notes beside the messages above.
    WriteAll(Box("Box").idx(), "0, 7, 4\r\n"
                               "1,6,one,,,1,,,0,0,0,2,-1,-1\r\n"
                               "2,2,two,,,1,,,0,0,0,0,-1,-1\r\n"
                               "6,2,six,,,1,,,0,0,0,0,-1,-1\r\n"
                               "7,0,seven,,,1,,,0,0,0,0,-1,-1\r\n");
    ASSERT_TRUE(WriteDeletionList(Box("Box").deletions(), {4}));
    // Two messages go, number 3 for the D in its status and number 4 for the deletion list, and
    // the six left are renumbered 1 to 6.
    const CompressResult result = CompressMailbox(Box("Box"));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.kept, 6);
    EXPECT_EQ(result.removed, 2);
    // After a successful compression the index, deletion list and temp file are all gone, so the
    // next open builds a fresh index from the new file.
    EXPECT_FALSE(QFile::exists(Box("Box").idx()));
    EXPECT_FALSE(QFile::exists(Box("Box").deletions()));
    EXPECT_FALSE(QFile::exists(Box("Box").tmp()));
    EXPECT_EQ(FindLastIndex(Box("Box").mbx()), 6);
    EXPECT_TRUE(ReadAll(Box("Box").mbx()).startsWith("From a\r\n"));

    // Messages 1 and 2 take Status and X-Mark from their index rows, with X-Mark 7 replaced by 0;
    // old message 5 gains a read Status header while its body line stays; old message 8 ends up
    // with Status UR and no X-Mark.
    EXPECT_EQ(Stored(1), (QByteArrayList{"From a", "Subject: one", "Status: RW", "X-Mark: 2", "", "body 1"}));
    EXPECT_EQ(Stored(2), (QByteArrayList{"From b", "Subject: two", "Status: R", "X-Mark: 0", "", "body 2"}));
    EXPECT_EQ(Stored(3), (QByteArrayList{"From e", "Subject: five", "Status: R", "", "Status: U in the body"}));
    EXPECT_EQ(Stored(4), (QByteArrayList{"From f", "X-Encrypted-By: KivMail 1.1", "Status: X", "X-Mark: 0", "", "CIPHER"}));
    EXPECT_EQ(Stored(5), (QByteArrayList{"From g", "Subject: seven", "Status: U", "X-Mark: 0", "", "body 7"}));
    EXPECT_EQ(Stored(6), (QByteArrayList{"From h", "Status: UR", "", "body 8"}));
}

TEST_F(Compression, AFailedWriteLeavesEverythingAsItWas)
{
    Fill("Box", 3);
    ASSERT_TRUE(store.Open("Box"));
    // Row 1 is message 2; saving the index writes the state whose files are compared after the
    // failed compression.
    ASSERT_TRUE(store.DeleteMessages({1}, false, false));
    store.SaveIndex();
    const QByteArray mbx = ReadAll(Box("Box").mbx());
    const QByteArray idx = ReadAll(Box("Box").idx());
    // A directory at the temp path makes creating the temp file fail before any other file is
    // touched.
    ASSERT_TRUE(QDir().mkpath(Box("Box").tmp()));  // the temp file cannot be made
    EXPECT_FALSE(store.CompressOpen());
    ASSERT_FALSE(ui.errors.isEmpty());
    // Not a full disk: the error says what failed and where.
    EXPECT_EQ(ui.errors.front(), "Cannot compress the mailbox Box: cannot write " + Box("Box").tmp() + ": Is a directory");
    EXPECT_EQ(ReadAll(Box("Box").mbx()), mbx);
    EXPECT_EQ(ReadAll(Box("Box").idx()), idx);
    // The deletion list still holds 2 and two rows stay listed, so the failed run lost no pending
    // deletion.
    EXPECT_EQ(ReadDeletionList(Box("Box").deletions()), std::vector<int>{2});
    EXPECT_EQ(store.entries().size(), 2u);

    // Once the directory is gone, the same call succeeds and renumbers the two kept messages 1 and
    // 2.
    QDir().rmdir(Box("Box").tmp());
    EXPECT_TRUE(store.CompressOpen());
    EXPECT_EQ(FindLastIndex(Box("Box").mbx()), 2);
    EXPECT_EQ(Numbers(store.entries()), (std::vector<int>{1, 2}));
}

// A rebuild the user stops, or the compression that comes before it while a damaged index is
// still there, opens nothing and changes no file; the next open rebuilds.
TEST_F(StoreTest, AStoppedRebuildOpensNothing)
{
    struct Case {
        const char* name;
        QByteArray idx;  // empty: none
        const char* stoppedIn;
    };
    // With no index, the open rebuilds under the loading report; with a damaged one it compresses
    // first, so the stop falls on a compressing report.
    for (const Case& c : {Case{"no index", {}, "Loading mailbox..."},
                          Case{"damaged index", "garbage\r\n", "Compressing mailbox..."}}) {
        // Emptying the mailbox and removing the previous round's index keeps each case at exactly
        // the five messages Fill writes.
        WriteAll(Box("Box").mbx(), "");
        QFile::remove(Box("Box").idx());
        Fill("Box", 5);
        if (!c.idx.isEmpty())
            WriteAll(Box("Box").idx(), c.idx);
        const QByteArray mbx = ReadAll(Box("Box").mbx());
        ui.progress.clear();
        // stopAt 1 makes the second progress report answer false, so the work is stopped after it
        // has begun.
        ui.stopAt = 1;
        EXPECT_FALSE(store.Open("Box")) << c.name;
        EXPECT_FALSE(store.isOpen()) << c.name;
        EXPECT_TRUE(ui.errors.isEmpty()) << c.name;
        EXPECT_EQ(ui.progress.back().text, c.stoppedIn) << c.name;
        EXPECT_EQ(ReadAll(Box("Box").mbx()), mbx) << c.name;
        // The index file exists only where the case wrote one, so a stopped open creates none.
        EXPECT_EQ(QFile::exists(Box("Box").idx()), !c.idx.isEmpty()) << c.name;

        ui.stopAt = -1;
        ASSERT_TRUE(store.Open("Box")) << c.name;
        EXPECT_EQ(store.entries().size(), 5u) << c.name;
        store.Close();
    }
}

// The user may stop a compression at any report; the mailbox and its files then stay as they
// were, and no error is shown. Reports rise through the file and never pass its size.
TEST_F(Compression, StoppedByTheUserLeavesEverythingAsItWas)
{
    Fill("Box", 40);
    ASSERT_TRUE(store.Open("Box"));
    // Rows 0 and 5 are messages 1 and 6, the numbers the deletion list must still hold after each
    // stop.
    ASSERT_TRUE(store.DeleteMessages({0, 5}, false, false));
    store.SaveIndex();
    const QByteArray mbx = ReadAll(Box("Box").mbx());
    const QByteArray idx = ReadAll(Box("Box").idx());
    // Report 0 is the very first and 39 a late one; exactly stopAt + 1 reports each time show the
    // store quits at the first report answered with false.
    for (const int stopAt : {0, 1, 20, 39}) {
        ui.progress.clear();
        ui.stopAt = stopAt;
        EXPECT_FALSE(store.CompressOpen()) << stopAt;
        EXPECT_TRUE(ui.errors.isEmpty()) << stopAt;
        EXPECT_EQ(static_cast<int>(ui.progress.size()), stopAt + 1);
        EXPECT_EQ(ReadAll(Box("Box").mbx()), mbx) << stopAt;
        EXPECT_EQ(ReadAll(Box("Box").idx()), idx) << stopAt;
        EXPECT_EQ(ReadDeletionList(Box("Box").deletions()), (std::vector<int>{1, 6})) << stopAt;
        EXPECT_FALSE(QFile::exists(Box("Box").tmp())) << stopAt;
        // The open listing keeps its 38 rows after each stopped run.
        EXPECT_EQ(store.entries().size(), 38u) << stopAt;
    }

    ui.progress.clear();
    ui.stopAt = -1;
    EXPECT_TRUE(store.CompressOpen());
    // partition_point expects every compressing report to come before any other report, and
    // returns the end of that leading run.
    const auto compressing = std::partition_point(ui.progress.begin(), ui.progress.end(), [](const auto& report) {
        return report.text == "Compressing mailbox...";
    });
    // At least two compressing reports are needed for the rising check below to compare anything.
    ASSERT_GE(compressing - ui.progress.begin(), 2);
    for (auto report = ui.progress.begin(); report != compressing; ++report) {
        EXPECT_EQ(report->total, mbx.size());
        EXPECT_LT(report->done, mbx.size());
        if (report != ui.progress.begin()) {
            EXPECT_GT(report->done, report[-1].done);
        }
    }
    // 40 messages less the 2 deleted leaves 38 after the full run.
    EXPECT_EQ(FindLastIndex(Box("Box").mbx()), 38);
}

TEST_F(StoreTest, EmptyTrashWhileOpenClearsItsIndexAndDeletionList)
{
    Fill("Trash", 3);
    ASSERT_TRUE(store.Open("Trash"));
    // Inside Trash the deletion is only recorded, which creates the deletion list that emptying
    // must then remove.
    ASSERT_TRUE(store.DeleteMessages({0}, true, false));
    ASSERT_TRUE(QFile::exists(Box("Trash").deletions()));
    ASSERT_TRUE(store.EmptyTrash());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(QFile::exists(Box("Trash").deletions()));
    EXPECT_EQ(ReadAll(Box("Trash").mbx()), "");
    EXPECT_EQ(ReadAll(Box("Trash").idx()), "0\r\n");
    // Two messages added after emptying are numbered 1 and 2 on reopening, so numbering starts
    // over.
    Fill("Trash", 2);
    store.Close();
    ASSERT_TRUE(store.Open("Trash"));
    EXPECT_EQ(Numbers(store.entries()), (std::vector<int>{1, 2}));
}

TEST_F(StoreTest, AttachmentFilesAreOfferedOnlyFromTheAttachmentFolder)
{
    QDir(folder.path()).mkpath("attach");
    const QString inside = Path("attach/a.txt");
    const QString second = Path("attach/b.txt");
    // keep.txt lies outside the attachment folder; it is listed first in the body, yet must never
    // be offered.
    const QString outside = Path("keep.txt");
    for (const QString& path : {inside, second, outside})
        WriteAll(path, "data");
    QByteArray body;
    for (const QString& path : {outside, inside, second})
        body += "Attachment Converted: \"" + path.toUtf8() + "\"\r\n";
    // Both messages carry the same attachment lines, so the second deletion shows whether the
    // store asks again.
    ASSERT_TRUE(store.StoreMessage(Message("att", "R", body), "Box").ok);
    ASSERT_TRUE(store.StoreMessage(Message("att2", "R", body), "Box").ok);
    ASSERT_TRUE(store.Open("Box"));
    ASSERT_TRUE(store.entries()[0].hasAttachments);
    bool queryOff = false;
    // The flag is set when the store signals queryDelAttachChanged with false.
    QObject::connect(&store, &MailStore::queryDelAttachChanged, [&queryOff](bool on) { queryOff = !on; });
    // a.txt is answered Yes and deleted; b.txt is answered AlwaysNo, which keeps it and turns the
    // question off.
    ui.answers = {StoreUi::AttachmentAnswer::Yes, StoreUi::AttachmentAnswer::AlwaysNo};
    ASSERT_TRUE(store.DeleteMessages({0}, false, true));
    EXPECT_EQ(ui.askedFiles, (QStringList{"a.txt", "b.txt"}));
    EXPECT_FALSE(QFile::exists(inside));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(queryOff);
    // With the question off, deleting the second message asks nothing, so askedFiles still holds
    // two names.
    ASSERT_TRUE(store.DeleteMessages({0}, false, true));
    EXPECT_EQ(ui.askedFiles.size(), 2);
}

TEST_F(StoreTest, MailboxPasswordIsAVerifierAndLegacyValuesMigrate)
{
    Fill("Secret", 1);
    // The stored value must not hold the password, and unscrambling it must not give the password
    // back.
    ASSERT_TRUE(SetMailboxPassword(Box("Secret").dat(), "s3cret"));
    const QString stored = IniFile::Load(Box("Secret").dat()).ReadString("State", "Pass", "");
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_NE(UnscramblePassword(stored, PasswordKind::Mailbox), "s3cret");

    // One wrong answer is queued and nothing after it, so the open fails with the wrong-password
    // error and records the dialog caption.
    ui.passwords = {"wrong"};
    EXPECT_FALSE(store.Open("Secret"));
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(ui.errors.back(), "Wrong password entered!");
    EXPECT_EQ(ui.captions.back(), "Password for Secret");
    ui.passwords = {"s3cret"};
    EXPECT_TRUE(store.Open("Secret"));
    store.Close();

    // Pass is overwritten in scrambled form; opening with the matching password must accept it and
    // replace it with a value that CheckMailboxPassword still accepts.
    IniFile legacy = IniFile::Load(Box("Secret").dat());
    legacy.WriteString("State", "Pass", ScramblePassword("old", PasswordKind::Mailbox));
    legacy.Save(Box("Secret").dat());
    ui.passwords = {"old"};
    EXPECT_TRUE(store.Open("Secret"));
    EXPECT_TRUE(CheckMailboxPassword(Box("Secret").dat(), "old"));
    EXPECT_NE(IniFile::Load(Box("Secret").dat()).ReadString("State", "Pass", ""),
              ScramblePassword("old", PasswordKind::Mailbox));
}

TEST_F(StoreTest, OpeningRefusesBadNames)
{
    // A name that climbs two folders up with backslashes must be refused, not resolved to a path
    // outside the mail folder.
    EXPECT_FALSE(store.Open("..\\..\\etc\\passwd"));
    EXPECT_FALSE(store.isOpen());
    // With fallback to In turned off, a refused name cannot land in another mailbox, and the next
    // check makes sure no file appeared beside the mail folder.
    EXPECT_FALSE(store.StoreMessage(Message("s"), "../escape", {.fallbackToIn = false}).ok);
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("../escape.mbx")));
}

TEST_F(StoreTest, CompressionKeepsTheModeOfTheMailboxFile)
{
    Fill("Box", 2);
    const MailboxLocation box = Box("Box");
    // The deletion list is written once, so only the first round drops message 1; the second
    // compresses with nothing to delete and must still keep the mode.
    ASSERT_TRUE(WriteDeletionList(box.deletions(), {1}));
    for (const QFileDevice::Permissions mode : {QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther,
                                                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup}) {
        ASSERT_TRUE(QFile::setPermissions(box.mbx(), mode));
        ASSERT_TRUE(CompressMailbox(box).ok);
        // The mask keeps Qt's owner, group and other bits and drops its user bits, so only the
        // file's own mode bits are compared.
        EXPECT_EQ(QFile::permissions(box.mbx()) & QFileDevice::Permissions(0x7077), mode);
    }
}
