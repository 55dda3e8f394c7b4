/*
 * Tests the index layer: mapping between icons and status letters, writing and reading one index
 * line, building an entry from a message header, and the rules by which the store loads, rejects,
 * rebuilds or appends to an index file. The IndexFiles helpers write an .idx file as a header line
 * followed by entry lines. Open opens the mailbox through the store and copies out its entries and
 * message counter. A test can therefore tell from the entries whether its written index was loaded
 * or the index was rebuilt from the filled mailbox.
 */
#include "common/comma_text.h"
#include "common/ini_file.h"
#include "common/text_file.h"
#include "store/deletion_list.h"
#include "store/index_file.h"
#include "store/index_line.h"
#include "store/mailbox_counts.h"
#include "store/mailbox_state.h"
#include "store_fixture.h"

#include <QFile>
#include <QTimeZone>

using namespace kiv;
using namespace kiv::test;

// Each case pairs unread, attachments and status letters with the icon GetIconIndex must give. The
// ImageToStatus checks go the other way, from an icon and old letters to new letters; for example,
// an icon of 40 with "P" gives "RP".
TEST(Icons, FromStatusAndBack)
{
    struct Case {
        bool unread;
        bool attachments;
        const char* letters;
        int icon;
    };
    for (const Case& c : std::vector<Case>{{true, false, "U", 0},
                                           {true, true, "U", 1},
                                           {false, false, "R", 2},
                                           {false, true, "RF", 11},
                                           {false, false, "rw", 6},
                                           {true, false, "UB", 12},
                                           {false, true, "RWX", 16}})
        EXPECT_EQ(GetIconIndex(c.unread, c.attachments, c.letters), c.icon) << c.letters;

    EXPECT_EQ(ImageToStatus(6, "UQx"), "RWQ");
    EXPECT_EQ(ImageToStatus(2, "UQ"), "RQ");
    EXPECT_EQ(ImageToStatus(9, ""), "UF");
    EXPECT_EQ(ImageToStatus(16, "R"), "X");
    EXPECT_EQ(ImageToStatus(40, "P"), "RP");
}

// Reading back the written line and writing it again must give the same text, so every field
// survives the round trip. SetTexts takes subject, from, date, size, to, priority and then the
// user columns.
TEST(IndexLine, WritesAndReadsBack)
{
    const DateTimeText dates(DateTimeText::Order::DayMonthYear, 2024);
    IndexItem item;
    item.number = 7;
    item.icon = 11;
    item.SetTexts({"Hello, \"you\"", "Ann <ann@x>", "05/03/2024 10:20:30", "3", "bob@x", "High", "a", "", "c c"});
    item.hasAttachments = true;
    item.mark = 4;
    item.offset = 1234;
    item.length = 99;
    IndexLineReader reader(&dates);
    bool readable = false;
    const IndexItem back = reader.Read(IndexItemToString(item).toUtf8(), &readable);
    EXPECT_TRUE(readable);
    EXPECT_EQ(IndexItemToString(back), IndexItemToString(item));
    EXPECT_EQ(back.subject(), item.subject());
    EXPECT_EQ(back.offset, 1234);

    // A line with only number, icon and subject gives an item that is unread, with attachments and
    // tagged, and has offset and length of -1.
    const IndexItem shortLine = reader.Read("3,2,Only subject", &readable);
    EXPECT_TRUE(shortLine.unread && shortLine.hasAttachments && shortLine.tagged);
    EXPECT_EQ(shortLine.offset, -1);
    EXPECT_EQ(shortLine.length, -1);
    // This reader has a date parser, so the "d" in the date field makes the line unreadable, and
    // its mark comes back as 0.
    EXPECT_EQ(reader.Read("1,2,s,f,d,1,t,p,0,0,0,9", &readable).mark, 0);
    EXPECT_FALSE(readable);  // "d" is no date

    // With kEncryptedIcon, the written line leaves the subject and from fields (2 and 3) empty but
    // still writes the date in field 4.
    item.icon = kEncryptedIcon;
    const QStringList hidden = FromCommaText(IndexItemToString(item));
    EXPECT_TRUE(hidden[2].isEmpty() && hidden[3].isEmpty());
    EXPECT_EQ(hidden[4], item.date());
}

TEST(IndexLine, ForgedLineBreaksStayInOneField)
{
    // The header's subject and from lines hold control bytes, and the expected subject shows two
    // of them turned into two blanks.
    QByteArray header = "From x\r\nSubject: Hi\x0b\x01there\r\nFrom: a\x1b<a@b>\r\n";
    const std::optional<IndexItem> item = IndexItemFromHeader(header, 0, 10, false, IndexFormat());
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->subject(), "Hi  there");
    HeaderDecoder decoder = HeaderDecoder::Default();
    // The decoder returns text with a CR LF and what looks like a second entry line, but the
    // written entry must still be a single line.
    decoder.decodeText = [](const QByteArray&) { return QStringLiteral("Evil\r\n9,2,forged"); };
    IndexFormat format;
    format.decoder = decoder;
    const std::optional<IndexItem> decoded = IndexItemFromHeader(header, 0, 10, false, format);
    EXPECT_FALSE(IndexItemToString(*decoded).contains('\n'));
    EXPECT_EQ(SplitLines(IndexItemToString(*decoded)).size(), 1);
}

TEST(IndexLine, EncodedWordsAndMailDatesAreDecoded)
{
    const QByteArray header = "From x\r\nSubject: =?UTF-8?B?R3LDvMOfZQ==?= =?ISO-8859-1?Q?_aus_K=F6ln?=\r\n"
                              "From: =?utf-8?q?Zo=C3=AB?= <zoe@example.org>\r\n"
                              "Date: Tue, 5 Mar 2002 09:07:03 +0100\r\n";
    const std::optional<IndexItem> item = IndexItemFromHeader(header, 0, 10, false, IndexFormat());
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->subject(), QString::fromUtf8("Grüße aus Köln"));
    EXPECT_EQ(item->from(), QString::fromUtf8("Zoë <zoe@example.org>"));
    // The date is given with +0100, so the expected time is 08:07:03 UTC. Both sides are formatted
    // from local time, so the check holds in any time zone.
    const QDateTime sent(QDate(2002, 3, 5), QTime(8, 7, 3), QTimeZone::utc());
    EXPECT_EQ(item->date(), IndexFormat().dates.Format(sent.toLocalTime()));
}

class IndexFiles : public StoreTest {
protected:
    // The store opening is checked with EXPECT rather than ASSERT, so a failed open still returns
    // whatever entries the store holds.
    MailboxIndex Open(const QString& name = QStringLiteral("Box"))
    {
        EXPECT_TRUE(store.Open(name, false));
        MailboxIndex index;
        index.items = store.entries();
        index.counter = store.messageCounter();
        return index;
    }
    // The header comes first, and each entry follows on its own line in the mailbox's .idx file.
    void WriteIdx(const QString& header, const QStringList& entries)
    {
        QStringList lines{header};
        lines += entries;
        ASSERT_TRUE(WriteTextFile(Box("Box").idx(), lines));
    }
    // Writes an entry with icon 2 and with -1 in the last two fields, which are read as offset and
    // length.
    QString Entry(int number, const QString& subject)
    {
        return QString("%1,2,%2,from,,1,to,Normal,0,0,0,0,-1,-1").arg(number).arg(subject);
    }
    // Quotes the stamp of the current mailbox file, as written in the header's first field, so a
    // header built from it counts as fresh.
    QString CurrentStamp() { return "\"" + IndexStamp(Box("Box").mbx()) + "\""; }
};

// The mailbox holds four messages, and each case writes one index and the .dat state. The index
// counts as loaded only when it yields exactly the single "kept" entry; any rejection rebuilds all
// four from the mailbox. A stale stamp is rejected unless the Updated flag is set, while a counter
// below the entry numbers, a missing counter, a number above the counter, a repeated number or an
// unreadable date all cause a rebuild.
TEST_F(IndexFiles, LoadAndRebuildRules)
{
    Fill("Box", 4, "R");
    struct Case {
        const char* name;
        QString header;
        QStringList entries;
        bool updated;
        bool loads;
    };
    const QString fresh = CurrentStamp();
    const std::vector<Case> cases{
        {"valid", fresh + ", 4, 1", {Entry(2, "kept")}, false, true},
        {"stale stamp", "\"1.5\", 4, 1", {Entry(2, "kept")}, false, false},
        {"stale stamp, Updated", "\"1.5\", 4, 1", {Entry(2, "kept")}, true, true},
        {"counter below entries", fresh + ", 1, 2", {Entry(1, "kept"), Entry(2, "kept")}, false, false},
        {"no counter", fresh, {Entry(1, "kept")}, false, false},
        {"garbage", "\x01\x02 garbage", {"zz", ",,,,"}, false, false},
        {"huge number", fresh + ", 4, 1", {Entry(999999999, "kept")}, false, false},
        {"twice the same number", fresh + ", 4, 2", {Entry(2, "kept"), Entry(2, "kept")}, false, false},
        {"unreadable date", fresh + ", 4, 1", {"2,2,kept,f,31/31/31 99:99,1"}, false, false},
    };
    for (const Case& c : cases) {
        WriteIdx(c.header, c.entries);
        WriteMailboxState(Box("Box").dat(), 4, 4, 0);
        WriteUpdatedFlag(Box("Box").dat(), c.updated);
        const MailboxIndex index = Open();
        const bool loaded = index.items.size() == 1 && index.items[0].subject() == "kept";
        EXPECT_EQ(loaded, c.loads) << c.name;
        if (!c.loads) {
            EXPECT_EQ(index.items.size(), 4u) << c.name;
        }
        // Closing and removing the index makes each case start from the file it writes, not from
        // one saved by the previous case.
        store.Close();
        QFile::remove(Box("Box").idx());
    }
}

TEST_F(IndexFiles, AStampForAMissingFileIsABareZeroAndTriggersARebuild)
{
    // The stamp of a mailbox file that does not exist yet makes a header of bare zeros. Once two
    // messages are filled in, that header no longer matches the file, so the open rebuilds and
    // finds both.
    EXPECT_EQ(IndexHeaderLine(IndexStamp(Box("Box").mbx()), 0, 0), "0, 0, 0");
    WriteIdx("0, 0, 0", {});
    Fill("Box", 2);
    EXPECT_EQ(Open().items.size(), 2u);
}

TEST_F(IndexFiles, SavedIndexLoadsBackInTheSameOrder)
{
    // Each round starts with no index and no mailbox. The first Open rebuilds the index, and Close
    // saves it with mark 5 on the first entry. The second Open must load the saved index in the
    // same order, which depends on addToTop.
    for (bool addToTop : {false, true}) {
        settings.addToTop = addToTop;
        store.SetSettings(settings);
        QFile::remove(Box("Box").idx());
        QFile::remove(Box("Box").mbx());
        Fill("Box", 3);
        const MailboxIndex rebuilt = Open();
        store.SetMark({0}, 5);
        store.Close();
        const MailboxIndex loaded = Open();
        ASSERT_EQ(loaded.items.size(), 3u);
        EXPECT_EQ(loaded.items[0].subject(), addToTop ? "m3" : "m1");
        EXPECT_EQ(loaded.items[0].mark, 5);
        EXPECT_EQ(loaded.items[1].subject(), "m2");
        store.Close();
    }
}

// The messages are numbered 1 to 5, the fourth with "D" in its letters, and the deletion list
// holds 2. The rebuild skips both, leaving 1, 3 and 5, but the counter stays at 5.
TEST_F(IndexFiles, RebuildSkipsDeletedAndDLettersButKeepsTheNumbering)
{
    Fill("Box", 3);
    ASSERT_TRUE(store.StoreMessage(Message("gone", "RD"), "Box").ok);
    Fill("Box", 1);
    ASSERT_TRUE(WriteDeletionList(Box("Box").deletions(), {2}));
    const MailboxIndex index = Open();
    ASSERT_EQ(index.items.size(), 3u);
    EXPECT_EQ(index.items[1].subject(), "m3");
    EXPECT_EQ(index.items[1].number, 3);
    EXPECT_EQ(index.items[2].number, 5);
    EXPECT_EQ(index.counter, 5);
    // The from, to, date and size values come from the header of the fixture's first message.
    EXPECT_EQ(index.items[0].from(), "Ann Example <Ann@Example.org>");
    EXPECT_EQ(index.items[0].to(), "bob@example.net");
    const QDateTime sent = QDateTime::fromString("Tue, 05 Mar 2024 10:20:30 +0000", Qt::RFC2822Date).toLocalTime();
    EXPECT_EQ(index.items[0].date(), DateTimeText().Format(sent));
    EXPECT_EQ(index.items[0].size(), "1");
    EXPECT_TRUE(index.items[0].unread);
}

TEST_F(IndexFiles, DeletionListRecommendsCompression)
{
    // With 50 entries and counter 60, five pending deletions do not yet recommend compression, but
    // six do.
    for (const auto& [pending, due] : std::vector<std::pair<int, bool>>{{5, false}, {6, true}}) {
        IndexEntries items(50);
        for (int i = 0; i < 50; ++i)
            items[static_cast<size_t>(i)].number = i + 1;
        MailboxIndex index;
        index.items = items;
        index.counter = 60;
        // The empty mailbox file exists before saving, so the stamp saved in the index matches it
        // at load.
        WriteAll(Box("Box").mbx(), "");
        ASSERT_TRUE(SaveIndex(Box("Box"), index, IndexFormat(), false, false));
        std::vector<int> numbers;
        for (int i = 0; i < pending; ++i)
            numbers.push_back(51 + i);
        ASSERT_TRUE(WriteDeletionList(Box("Box").deletions(), numbers));
        const std::optional<MailboxIndex> loaded = LoadIndex(Box("Box"), IndexFormat(), false);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->compressRecommended, due) << pending;
    }
}

// Storing into a closed mailbox keeps the old index bytes and adds exactly one line. It also sets
// Updated and raises Global in the .dat file to 3, so the next open loads three entries and
// numbers the new one 3.
TEST_F(IndexFiles, StoringIntoAClosedMailboxAppendsOneIndexLine)
{
    Fill("Box", 2);
    Open();
    store.Close();
    const QByteArray before = ReadAll(Box("Box").idx());
    Fill("Box", 1);
    const QByteArray after = ReadAll(Box("Box").idx());
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_EQ(after.count('\n'), before.count('\n') + 1);
    EXPECT_TRUE(ReadMailboxState(Box("Box").dat()).updated);
    EXPECT_EQ(ReadMailboxState(Box("Box").dat()).global, 3);
    const MailboxIndex loaded = Open();
    ASSERT_EQ(loaded.items.size(), 3u);
    EXPECT_EQ(loaded.items[2].number, 3);
    EXPECT_EQ(loaded.counter, 3);
}

TEST_F(IndexFiles, AMissingGlobalNeverGivesADuplicateNumber)
{
    Fill("Box", 2);
    Open();
    store.Close();
    // Removing the Global key from the .dat file must not make the next store reuse number 1 or 2.
    // The numbering goes on with 3 and then 4.
    IniFile dat = IniFile::Load(Box("Box").dat());
    dat.DeleteKey("State", "Global");
    dat.Save(Box("Box").dat());
    Fill("Box", 1);
    const MailboxIndex loaded = Open();
    ASSERT_EQ(loaded.items.size(), 3u);
    EXPECT_EQ(loaded.items[2].number, 3);
    Fill("Box", 1);
    EXPECT_EQ(store.entries().back().number, 4);
}

// Three messages are stored, one of them read, so the .dat file holds total 3, unread 2 and global
// 3. The mailbox list holds the same counts, and the lookups with "box" and "BOX" find the same
// entry. Marking the first two read brings the unread count to 0 and sets the first entry's icon
// to 2.
TEST_F(IndexFiles, CountsFollowStoresInDatAndMailIni)
{
    Fill("Box", 2);
    ASSERT_TRUE(store.StoreMessage(Message("read", "R"), "Box").ok);
    const MailboxState state = ReadMailboxState(Box("Box").dat());
    EXPECT_EQ(state.total, 3);
    EXPECT_EQ(state.unread, 2);
    EXPECT_EQ(state.global, 3);
    MailboxList list = MailboxList::Load(folder.path());
    EXPECT_EQ(list.Entry("box"), (QStringList{"box", "3", "2"}));
    Open();
    store.ToggleUnread({0, 1}, false);
    list = MailboxList::Load(folder.path());
    EXPECT_EQ(list.Entry("BOX"), (QStringList{"box", "3", "0"}));
    EXPECT_EQ(store.entries()[0].icon, 2);
}

// Each case first saves a good index, then overwrites one file (deletion list, .dat or .idx) with
// bad content. Opening must still show all three messages with counter 3.
TEST_F(IndexFiles, DamagedFilesStillOpenWithNothingLost)
{
    struct Case {
        const char* file;
        QByteArray bytes;
    };
    const std::vector<Case> cases{
        {"d", "x\r\n-4\r\n99999999999999\r\n"},
        {"dat", "[State]\r\nGlobal=abc\r\nUpdated=1\r\nTotal=-9"},
        {"idx", "\"4"},
        {"idx", "\"1e300\", 99999999999999, 5\r\n1,2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QString("Damaged%1").arg(++n);
        Fill(name, 3);
        Open(name);
        store.Close();
        const MailboxLocation box = Box(name);
        const QString file = c.file;
        WriteAll(file == "d" ? box.deletions() : file == "dat" ? box.dat() : box.idx(), c.bytes);
        const MailboxIndex index = Open(name);
        EXPECT_EQ(index.items.size(), 3u) << n;
        EXPECT_EQ(index.counter, 3) << n;
        store.Close();
    }
}

TEST_F(IndexFiles, ADateFormatChangeRebuildsTheIndex)
{
    Fill("Box", 2);
    Open();
    const QString before = store.entries()[0].date();
    store.Close();
    // After the date format changes, the message stored while the mailbox is closed is not
    // appended. The next open rebuilds all three entries with dates in the new order.
    settings.dateFormat = 0;
    store.SetSettings(settings);
    Fill("Box", 1);  // not appended to the index: its dates are in the other format
    const MailboxIndex index = Open();
    ASSERT_EQ(index.items.size(), 3u);
    const QDateTime sent = QDateTime::fromString("Tue, 05 Mar 2024 10:20:30 +0000", Qt::RFC2822Date).toLocalTime();
    EXPECT_EQ(index.items[0].date(), DateTimeText(DateTimeText::Order::DayMonthYear).Format(sent));
    EXPECT_NE(index.items[0].date(), before);
}
