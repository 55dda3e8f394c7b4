// How the store reads header blocks and converted-attachment lines: folded fields, the line
// that ends a header block, and the lines that name attachment files.
#include "common/text_file.h"
#include "store/compressor.h"
#include "store/index_file.h"
#include "store/index_line.h"
#include "store/mailbox_file.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_text.h"
#include "store_fixture.h"

#include <QDir>
#include <QFile>

using namespace kiv;
using namespace kiv::test;

namespace {

// The subject field's first line is empty after the colon and its only word sits on a continuation
// line, so a reader that stops at the first line gets nothing; kDecodedSubject is what the index
// and entries must show instead.
const QByteArray kFoldedSubject = "Subject:\r\n =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen_-_Besprechung_am_Montag?=\r\n";
const QString kDecodedSubject = QStringLiteral("Grüße aus München - Besprechung am Montag");

// A message as the old encoder wrote it: the header's first line empty after the colon, the
// encoded words on continuation lines.
QByteArray FoldedMessage()
{
    // Every field is folded. The Date is split over two continuation lines, and the stored
    // separator is expected to join them with one space and to carry the address in lower case.
    // The folded "Status: U" must still mark the entry unread.
    return "From:\r\n =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?=\r\n <Juergen@Example.org>\r\n"
           "To:\r\n\tbob@example.net\r\n" +
           kFoldedSubject +
           "Date:\r\n Tue, 05 Mar 2024\r\n 10:20:30 +0000\r\n"
           "Status:\r\n U\r\n"
           "\r\nHello.\r\n";
}

// Collects every message the in-memory scanner reports. Returning true keeps the scan going; bytes
// is cleared because the callers compare only header, offsets and the attachment flag.
std::vector<ScannedMessage> ScanBytes(const QByteArray& bytes)
{
    std::vector<ScannedMessage> found;
    MailboxScanner::ScanBytes(bytes, [&found](const ScannedMessage& m) {
        found.push_back(m);
        found.back().bytes = {};
        return true;
    });
    return found;
}

}  // namespace

// Field names match without regard to case. A continuation line is appended with its leading blank
// or tab, except where the value was still empty. A repeated field gives its last value. A control
// line or a blank-only line ends the block, so fields after it are not found. A continuation under
// the "From " separator does not hide the next field.
TEST(HeaderValue, JoinsContinuationLines)
{
    struct Case {
        const char* block;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"Subject:\r\n =?UTF-8?Q?a?=\r\n\t=?UTF-8?Q?b?=\r\n", "subject:", "=?UTF-8?Q?a?=\t=?UTF-8?Q?b?="},
        {"Subject: one\r\n two\r\nX-A: 1\r\n", "Subject:", "one two"},
        {"Subject: first\r\nSubject:\r\n last\r\n", "Subject:", "last"},
        {"X-A: 1\r\n\x01\r\nSubject: after the end\r\n", "Subject:", ""},
        {"X-A: 1\r\n \r\nSubject: after a blank line\r\n", "Subject:", ""},
        {"From x\r\n folded into the separator\r\nTo: a\r\n", "To:", "a"},
    };
    for (const Case& c : cases) {
        // The view-based reader and the list route through ExtractHeaders must agree case by case.
        EXPECT_EQ(HeaderValue(QByteArrayView(c.name), QByteArrayView(c.block)), c.value) << c.block;
        // Header lines in a list (up to the block's end) give the same value.
        QByteArrayList lines = SplitMessageLines(c.block);
        QByteArrayList headers;
        ExtractHeaders(headers, lines);
        EXPECT_EQ(HeaderValue(QByteArray(c.name), headers), c.value) << c.block;
    }
}

TEST(LineCursor, SplitsAsTheLineListDoes)
{
    // Covers empty text, lone CR, CR LF and bare LF; percent-encoding makes the line ends visible
    // when an expectation fails.
    for (const QByteArray text : {"", "a", "a\n", "a\r\n\r\nb", "\n\n", "a\r", "a\rb\n\r\n", "\r"}) {
        QByteArrayList lines;
        LineCursor cursor(text);
        QByteArrayView line;
        while (cursor.Next(&line))
            lines.append(line.toByteArray());
        EXPECT_EQ(lines, SplitMessageLines(text)) << text.toPercentEncoding().constData();
    }
}

TEST(BuildStoredText, EscapesAndAddsTheSeparatorByteForByte)
{
    struct Case {
        QByteArray text;
        QByteArray stored;
    };
    // Bare LF becomes CR LF, and later lines starting "From " get ">". Text that already opens
    // with a "From " line keeps it as the separator. Otherwise the separator is built from the
    // From: address, lower-cased, and the unfolded Date, or left as "From  " when there is no
    // From: field. A leading blank line stays in the text.
    const Case cases[] = {
        {"", "From  \r\n"},
        {"Subject: s\nFrom x\n\nFrom y", "From  \r\nSubject: s\r\n>From x\r\n\r\n>From y\r\n"},
        {"From a\r\nFrom b\r\n", "From a\r\n>From b\r\n"},
        {"\r\nFrom:\r\n A <A@X>\r\nDate: d\r\n\r\nb\r\n", "From a@x d\r\n\r\nFrom:\r\n A <A@X>\r\nDate: d\r\n\r\nb\r\n"},
        {"From: <a@x>\r\nDate: one\r\n two\r\n", "From a@x one two\r\nFrom: <a@x>\r\nDate: one\r\n two\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildStoredText(c.text), c.stored) << c.text.toPercentEncoding().constData();
}

TEST(AttachmentLinePath, OnlyTheProgramsOwnLineNamesAFile)
{
    // 13 bytes of folder, 181 'n', the two-byte é and ".pdf" make 200, so a multi-byte character
    // is accepted near that length.
    const QByteArray longPath = "/mail/attach/" + QByteArray(181, 'n') + "\xc3\xa9.pdf";  // 200 bytes
    ASSERT_EQ(longPath.size(), 200);
    struct Case {
        QByteArray line;
        std::optional<QByteArray> path;
    };
    // Only a line starting exactly with "Attachment Converted: " in this case, with a non-empty
    // quoted path and nothing after the closing quote but blanks, tabs or CR, names a file.
    const Case cases[] = {
        {"Attachment Converted: \"/a/invoice.pdf\"", "/a/invoice.pdf"},
        {"Attachment Converted: \"/a/b c.pdf\" \t\r", "/a/b c.pdf"},
        {"Attachment Converted: \"" + longPath + "\"", longPath},
        {" Attachment Converted: \"/a/invoice.pdf\"", std::nullopt},
        {"\tAttachment Converted: \"/a/invoice.pdf\"", std::nullopt},
        {"Attachment Converted: x", std::nullopt},
        {"attachment converted: \"/a/invoice.pdf\"", std::nullopt},
        {QByteArray(65, 'w') + "Attachment Converted: \"/a/invoice.pdf\"", std::nullopt},
        {"Attachment Converted: \"/a/invoice.pdf\" and more", std::nullopt},
        {"Attachment Converted: \"\"", std::nullopt},
        {"Attachment Converted: \"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArrayView> path = AttachmentLinePath(c.line);
        // Stops the case before dereferencing; the line is cut to 80 bytes in the message.
        ASSERT_EQ(path.has_value(), c.path.has_value()) << c.line.left(80).constData();
        if (path) {
            EXPECT_EQ(*path, *c.path);
        }
    }
}

// The scanner, the size rule every other reader uses, and the attachment flag, over the
// shapes that used to tell one reader one thing and another reader another.
TEST(MailboxScanner, HeaderEndAndAttachmentFlagFollowOneRule)
{
    const QByteArray overLimit(MailboxScanner::kMaxHeader + 10, 'v');
    struct Case {
        const char* name;
        QByteArray message;
        qsizetype headerSize;
        bool attachments;
    };
    // Header sizes count whole lines up to the line that ends the block, without it: 16 is "From
    // a\r\n" plus "X-A: 1\r\n". For the header attachment line, 8 + 22 + 4 + 2 gives 36. Such a
    // line in the header never sets the flag.
    const Case cases[] = {
        {"control line ends the header", "From a\r\nX-A: 1\r\n\x01\r\nStatus: U\r\n\r\nb\r\n", 16, false},
        {"blank and tab line ends it too", "From a\r\n \t\r\nStatus: U\r\n", 8, false},
        // The first line that starts past the limit is the last one, without its line end.
        {"line over the header limit", "From a\r\nX-Long: " + overLimit + "\r\nStatus: U\r\nSubject: s\r\n\r\n",
         8 + 8 + overLimit.size() + 2 + 10, false},
        {"attachment line", "From a\r\n\r\nAttachment Converted: \"/f\"\r\n", 8, true},
        {"attachment line with trailing blanks, no line end", "From a\r\n\r\nAttachment Converted: \"/f\"  ", 8, true},
        {"one leading blank", "From a\r\n\r\n Attachment Converted: \"/f\"\r\n", 8, false},
        {"in the header", "From a\r\nAttachment Converted: \"/f\"\r\n\r\nb\r\n", 36, false},
        {"header line without quote", "From a\r\nAttachment Converted: x\r\n\r\n", 33, false},
        {"inside a long body line", "From a\r\n\r\n" + QByteArray(65, 'w') + "Attachment Converted: \"/f\"\r\n", 8, false},
        {"more after the quote", "From a\r\n\r\nAttachment Converted: \"/f\" x\r\nFrom b\r\n\r\n", 8, false},
        {"empty path", "From a\r\n\r\nAttachment Converted: \"\"\r\n", 8, false},
    };
    // Each shape is checked four ways: HeaderSize, the in-memory scan, the file scan and the
    // line-list route through ExtractHeaders.
    QTemporaryDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(MailboxScanner::HeaderSize(c.message), c.headerSize) << c.name;
        const std::vector<ScannedMessage> inMemory = ScanBytes(c.message);
        WriteAll(dir.filePath("box.mbx"), c.message);
        std::vector<ScannedMessage> fromFile;
        ASSERT_TRUE(MailboxScanner::Scan(dir.filePath("box.mbx"), [&fromFile](const ScannedMessage& m) {
            fromFile.push_back(m);
            // Returning false stops the file scan after the first message, which is why exactly
            // one is expected.
            return false;
        }));
        // The in-memory scan may report more, as in "more after the quote", whose later "From b"
        // line opens a second message.
        ASSERT_FALSE(inMemory.empty()) << c.name;
        ASSERT_EQ(fromFile.size(), 1u) << c.name;
        EXPECT_EQ(inMemory.front().header.size(), c.headerSize) << c.name;
        EXPECT_EQ(fromFile.front().header, inMemory.front().header) << c.name;
        EXPECT_EQ(inMemory.front().hasAttachments, c.attachments) << c.name;
        EXPECT_EQ(fromFile.front().hasAttachments, c.attachments) << c.name;
        // The lines of the message split the same way (CR LF messages).
        QByteArrayList lines = SplitMessageLines(c.message);
        QByteArrayList headers;
        ExtractHeaders(headers, lines);
        EXPECT_EQ(headers, SplitMessageLines(c.message.first(c.headerSize))) << c.name;
    }
}

// An attachment line that straddles the scanner's reads, and one longer than a read.
TEST(MailboxScanner, AttachmentLinesAcrossReads)
{
    // The padding puts the attachment line at the start of the body, just before a kMaxHeaderBlock
    // boundary or past it. The path alone is kMaxHeaderBlock bytes, and only the tail that closes
    // the quote cleanly may set the flag.
    for (const qsizetype pad : {qsizetype{0}, MailboxScanner::kMaxHeaderBlock - 30, MailboxScanner::kMaxHeaderBlock + 7}) {
        for (const QByteArray& tail : {QByteArray("\""), QByteArray("\" x")}) {
            const QByteArray bytes = "From a\r\n\r\n" + QByteArray(pad, 'b') + "\r\nAttachment Converted: \"" +
                                     QByteArray(MailboxScanner::kMaxHeaderBlock, 'p') + tail + "   \r\nFrom b\r\n\r\n";
            const std::vector<ScannedMessage> found = ScanBytes(bytes);
            // The second message must still be found after so long a line.
            ASSERT_EQ(found.size(), 2u);
            EXPECT_EQ(found[0].hasAttachments, tail == "\"") << pad << tail.constData();
        }
    }
}

TEST_F(StoreTest, FoldedFieldsAreReadByEveryReaderOfTheStore)
{
    // A closed mailbox with an index gets an index line at once; the open one an entry.
    ASSERT_TRUE(store.StoreMessage(Message("first"), "Box").ok);
    ASSERT_TRUE(store.Open("Box"));
    store.Close();
    const StoreResult stored = store.StoreMessage(FoldedMessage(), "Box");
    ASSERT_TRUE(stored.ok);
    const QByteArray mbx = ReadAll(Box("Box").mbx());
    // The separator comes from the folded From and Date fields, joined and with the address
    // lower-cased.
    EXPECT_TRUE(mbx.mid(stored.offset).startsWith("From juergen@example.org Tue, 05 Mar 2024 10:20:30 +0000\r\n"))
        << mbx.mid(stored.offset, 80).constData();
    const QString idx = QString::fromUtf8(ReadAll(Box("Box").idx()));
    EXPECT_TRUE(idx.contains(kDecodedSubject)) << idx.toStdString();

    auto checkEntry = [&](const IndexItem& item) {
        EXPECT_EQ(item.subject(), kDecodedSubject);
        EXPECT_EQ(item.from(), QStringLiteral("Jürgen Müller <Juergen@Example.org>"));
        EXPECT_EQ(item.to(), "bob@example.net");
        EXPECT_TRUE(item.unread);
        EXPECT_FALSE(item.date().isEmpty());
    };
    ASSERT_TRUE(store.Open("Box"));
    ASSERT_EQ(store.entries().size(), 2u);
    checkEntry(store.entries()[1]);
    ASSERT_TRUE(store.StoreMessage(FoldedMessage(), "Box").ok);
    checkEntry(store.entries()[2]);

    // A rebuild from the mailbox file must read the folded fields as storing did; its last entry
    // must print the same line as the live one.
    const MailboxIndex rebuilt = *RebuildIndex(Box("Box"), IndexFormat(), false);
    ASSERT_EQ(rebuilt.items.size(), 3u);
    checkEntry(rebuilt.items[1]);
    EXPECT_EQ(IndexItemToString(rebuilt.items[2]), IndexItemToString(store.entries()[2]));
}

// What the entry of a message says when it is stored must be what a rebuild says of it, and
// a copy carries the states of its entry, whatever the header holds.
TEST_F(StoreTest, StoringCopyingAndRebuildingAgreeOnTheHeaderBlock)
{
    const QByteArray overLimit(MailboxScanner::kMaxHeader + 10, 'v');
    // The first message hides a Status and a second Subject behind a control line, so its entry
    // keeps "s" and is not unread. The second puts Status after an over-limit line. The fourth
    // folds Status and X-Mark.
    const QByteArray messages[] = {
        "From: a@x\r\nSubject: s\r\n\x01\r\nStatus: U\r\nSubject: hidden\r\n\r\nbody\r\n",
        "From: a@x\r\nSubject: s\r\nX-Long: " + overLimit + "\r\nStatus: U\r\n\r\nbody\r\n",
        "From: a@x\r\nSubject: s\r\nStatus: U\r\nX-Mark: 3\r\n\r\nbody\r\n",
        "From: a@x\r\nSubject: s\r\nStatus:\r\n U\r\nX-Mark:\r\n 3\r\n\r\nbody\r\n",
    };
    ASSERT_TRUE(store.Open("Box"));
    for (const QByteArray& message : messages)
        ASSERT_TRUE(store.StoreMessage(message, "Box").ok);
    std::vector<QString> stored;
    for (const IndexItem& item : store.entries())
        stored.push_back(IndexItemToString(item));
    const MailboxIndex rebuilt = *RebuildIndex(Box("Box"), IndexFormat(), false);
    ASSERT_EQ(rebuilt.items.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(IndexItemToString(rebuilt.items[i]), stored[i]) << i;
    EXPECT_EQ(store.entries()[0].subject(), "s");
    EXPECT_FALSE(store.entries()[0].unread);

    // Entries 2 and 3 are the ones whose headers carry X-Mark 3. The copy must carry mark 5 and
    // the read state, and the old field text, folded or plain, must not reach the copy.
    store.SetMark({2, 3}, 5);
    store.ToggleUnread({2, 3}, false);
    ASSERT_TRUE(store.CopyMessages({0, 1, 2, 3}, "Copy"));
    const MailboxIndex copied = *RebuildIndex(Box("Copy"), IndexFormat(), false);
    ASSERT_EQ(copied.items.size(), 4u);
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(copied.items[i].mark, 5) << i;
        EXPECT_FALSE(copied.items[i].unread) << i;
    }
    const QByteArray copy = ReadAll(Box("Copy").mbx());
    EXPECT_FALSE(copy.contains("X-Mark: 3")) << "the old marking stays behind";
    EXPECT_FALSE(copy.contains("X-Mark:\r\n 3"));
}

// Each message also names a real file, so that the entry has attachments and the offer reads
// its lines; only the program's own lines may name a file to delete.
TEST_F(StoreTest, ForgedAttachmentLinesAreNeverOffered)
{
    QDir(folder.path()).mkpath("attach");
    const QByteArray attach = Path("attach").toUtf8();
    // Name length is chosen so that folder, slash, 'n' run, the two-byte é and ".pdf" total 200
    // bytes.
    const QByteArray longName = QByteArray(200 - attach.size() - 1 - 6, 'n') + "\xc3\xa9.pdf";
    const QByteArray longPath = attach + "/" + longName;
    ASSERT_EQ(longPath.size(), 200);
    const QByteArray victim = attach + "/invoice.pdf";
    const QByteArray real = attach + "/real.txt";
    for (const QByteArray& path : {victim, longPath, real})
        WriteAll(QString::fromUtf8(path), "data");
    // Put first in every body so the entry has attachments and deleting reads the message's lines.
    // Only this line and the genuine long-path line may be offered.
    const QByteArray realLine = "Attachment Converted: \"" + real + "\"\r\n";
    struct Case {
        QByteArray headers;
        QByteArray body;
        QStringList offered;
    };
    const std::vector<Case> cases{
        {{}, " Attachment Converted: \"" + victim + "\"\r\n", {"real.txt"}},
        {"Attachment Converted: \"" + victim + "\"\r\n", {}, {"real.txt"}},
        {{}, QByteArray(65, 'w') + "Attachment Converted: \"" + victim + "\"\r\n", {"real.txt"}},
        {{}, "Attachment Converted: \"" + victim + "\" x\r\n", {"real.txt"}},
        {{}, "Attachment Converted: \"" + longPath + "\"\r\n", {"real.txt", QString::fromUtf8(longName)}},
    };
    int number = 0;
    for (const Case& c : cases) {
        const QString box = QStringLiteral("Box%1").arg(++number);
        ASSERT_TRUE(store.StoreMessage(Message("m", "R", realLine + c.body, c.headers), box).ok);
        ASSERT_TRUE(store.Open(box));
        ASSERT_TRUE(store.entries()[0].hasAttachments);
        ui.askedFiles.clear();
        // askedFiles records the file names the store offers while deleting the first message.
        ASSERT_TRUE(store.DeleteMessages({0}, false, true));
        EXPECT_EQ(ui.askedFiles, c.offered) << number;
    }
    // The file named only by forged lines is left on disk.
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(victim)));
}

// Compression gives folded status and marking fields way whole, and sees a folded "D".
TEST_F(StoreTest, CompressionRewritesFoldedFieldsWhole)
{
    // Message b's folded Status holds "D" on its continuation line, so compression must drop it.
    // Message a's folded Status and X-Mark are rewritten as single lines.
    WriteAll(Box("Box").mbx(), "From a\r\nStatus:\r\n U\r\nX-Mark:\r\n 7\r\nSubject: a\r\n\r\nbody\r\n"
                               "From b\r\nStatus: R\r\n D\r\n\r\nbody\r\n");
    WriteAll(Box("Box").idx(), "0, 2, 1\r\n1,2,a,,,1,,,0,0,0,3,-1,-1\r\n");
    const CompressResult result = CompressMailbox(Box("Box"));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.removed, 1);
    // The values written, R and 3, differ from the header's U and 7, so they are taken from the
    // index line rather than from the old fields.
    EXPECT_EQ(ReadAll(Box("Box").mbx()), "From a\r\nStatus: R\r\nX-Mark: 3\r\nSubject: a\r\n\r\nbody\r\n");
}
