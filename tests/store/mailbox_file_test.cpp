/*
 * Covers the path a message takes into a mailbox file and back out. StoreMessage appends a
 * separator line and the message, escapes body lines that start with "From ", and reports an
 * offset and length. ReadFileRange, ReadMessageByNumber, ExtractLines and MailboxScanner::Scan
 * must all agree with that offset and length. Scan walks a file and passes each message to a
 * callback, with its bytes in place only up to kMaxInPlace. Further tests cover AppendToFile on a
 * failed write and on a missing last line end, the fallback to In, refusing to store a message in
 * clear when it asks for encryption, and turning mailbox names into paths.
 */
#include "store/mailbox_file.h"
#include "store/mailbox_scanner.h"
#include "store_fixture.h"

#include <QDir>
#include <csignal>
#include <sys/resource.h>

using namespace kiv;
using namespace kiv::test;

namespace {

// The messages found, each with a copy of the bytes seen in place (null when none were).
std::vector<std::pair<ScannedMessage, QByteArray>> ScanAll(const QString& path)
{
    std::vector<std::pair<ScannedMessage, QByteArray>> found;
    // The in-place bytes are copied inside the callback, so each copy is taken while the scanner
    // is still handing over that message.
    EXPECT_TRUE(MailboxScanner::Scan(path, [&found](const ScannedMessage& m) {
        found.emplace_back(m, m.bytes.isNull() ? QByteArray() : m.bytes.toByteArray());
        // Clearing the bytes field in the stored ScannedMessage leaves the owned copy in second as
        // the only bytes the tests compare.
        found.back().first.bytes = {};
        return true;
    }));
    return found;
}

}  // namespace

TEST_F(StoreTest, StoringEscapesFromLinesAndAddsASeparator)
{
    // Only "From " followed by a space counts as a line to escape. "From:" lines, lines already
    // starting with ">From" and words like "Fromage" must stay as they are.
    const QByteArray body = "From the start\r\nFrom: not a header here\r\n>From quoted\r\nFromage\r\n";
    ASSERT_TRUE(store.StoreMessage(Message("s", "U", body), "In").ok);
    const QByteArray stored = ReadAll(Box("In").mbx());
    // The file starts with a separator line built from the sender address and the date. The
    // message's own headers follow it.
    EXPECT_TRUE(stored.startsWith("From ann@example.org Tue, 05 Mar 2024 10:20:30 +0000\r\nFrom: \"Ann"));
    EXPECT_TRUE(stored.contains("\r\n>From the start\r\nFrom: not a header here\r\n>From quoted\r\nFromage\r\n"));
    // The separator makes the scanner count exactly one message.
    EXPECT_EQ(FindLastIndex(Box("In").mbx()), 1);
    // Mailbox files must not be readable by group or others, whether they were created by storing
    // or by opening.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    EXPECT_FALSE(QFile::permissions(Box("In").mbx()) & others);
    ASSERT_TRUE(store.Open("Fresh"));
    EXPECT_FALSE(QFile::permissions(Box("Fresh").mbx()) & others);

    // This message brings its own separator line and has LF endings. It is stored with CRLF
    // endings and no second separator, and the "From here" in its body is escaped. The count of 2
    // on the following lines confirms that no extra separator was added.
    const QByteArray own = "From someone@x Mon Jan  1 00:00:00 2024\nSubject: own\n\nFrom here\n";
    ASSERT_TRUE(store.StoreMessage(own, "In").ok);
    EXPECT_TRUE(ReadAll(Box("In").mbx()).endsWith("From someone@x Mon Jan  1 00:00:00 2024\r\nSubject: own\r\n\r\n>From here\r\n"));
    EXPECT_EQ(FindLastIndex(Box("In").mbx()), 2);

    // A lone CR inside a header value never reaches a line the program writes.
    const StoreResult crafted = store.StoreMessage("From: x@y\r\nDate: now\rInjected: 1\r\n\r\nbody\r\n", "Crafted");
    ASSERT_TRUE(crafted.ok);
    // The lone CR in "now\rInjected: 1" appears as a space in the separator line, so "Injected: 1"
    // stays on that line.
    EXPECT_TRUE(ReadAll(Box("Crafted").mbx()).startsWith("From x@y now Injected: 1\r\nFrom: x@y\r\n"));
}

TEST_F(StoreTest, ByteRangesAreTheRealSlicesAfterSeveralStores)
{
    // The preamble before the first separator must not shift the offsets that are reported.
    WriteAll(Box("Box").mbx(), "preamble line\r\n");
    // The three texts are a CRLF message, an LF-only message and one with a 70000-byte body.
    const QList<QByteArray> texts{Message("one"), "Subject: lf only\n\nbody\n", Message("three", "R", QByteArray(70000, 'x'))};
    std::vector<StoreResult> results;
    for (const QByteArray& text : texts)
        results.push_back(store.StoreMessage(text, "Box"));
    const QByteArray file = ReadAll(Box("Box").mbx());
    for (size_t i = 0; i < results.size(); ++i) {
        // Every reported offset must land on a separator line, and every length must end where the
        // next message begins.
        const QByteArray slice = file.mid(results[i].offset, results[i].length);
        EXPECT_TRUE(slice.startsWith("From ")) << i;
        EXPECT_EQ(ReadFileRange(Box("Box").mbx(), results[i].offset, results[i].length), slice);
        EXPECT_EQ(ReadMessageByNumber(Box("Box").mbx(), static_cast<int>(i) + 1), slice);
    }
    // The scanner skips the preamble and finds the same three slices that StoreMessage reported.
    const auto scanned = ScanAll(Box("Box").mbx());
    ASSERT_EQ(scanned.size(), 3u);
    for (size_t i = 0; i < scanned.size(); ++i) {
        EXPECT_EQ(scanned[i].first.offset, results[i].offset);
        EXPECT_EQ(scanned[i].first.length, results[i].length);
        EXPECT_EQ(scanned[i].second, file.mid(results[i].offset, results[i].length));
    }
}

TEST_F(StoreTest, ReadingByNumberAndByRange)
{
    Fill("In", 2);
    const QString mbx = Box("In").mbx();
    QByteArrayList lines;
    // There are only two messages, so asking for number 3 fails.
    EXPECT_FALSE(ExtractLines(3, 0, mbx, lines, -1).ok);
    ExtractResult byNumber = ExtractLines(2, 0, mbx, lines, -1);
    EXPECT_TRUE(byNumber.ok);
    EXPECT_TRUE(lines.front().startsWith("From "));
    EXPECT_TRUE(lines.contains("Subject: m2"));

    // A range that does not start at a separator line is read by number instead.
    ExtractResult shifted = ExtractLines(1, 3, mbx, lines, 50);
    EXPECT_TRUE(shifted.ok);
    EXPECT_TRUE(shifted.rangeStale);
    EXPECT_TRUE(lines.contains("Subject: m1"));
    // An offset past the end of the file still succeeds through the number, while ReadFileRange
    // alone gives no value there.
    EXPECT_TRUE(ExtractLines(1, 1 << 20, mbx, lines, 10).ok);
    EXPECT_FALSE(ReadFileRange(mbx, 1 << 20, 10).has_value());
}

TEST(MailboxScanner, OddFiles)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<qint64> offsets;
        std::vector<bool> attachments;
    };
    // The big case puts the attachment line after the 5 MiB body. The second message then starts
    // at 10 + big + 2 + 28 bytes, which is big.size() + 40.
    const QByteArray big(5 << 20, 'y');
    const std::vector<Case> cases{
        {"empty", "", {}, {}},
        {"preamble only", "SYSTEM:FIND\r\nFrom: x\r\n", {}, {}},
        {"lf only", "From a\nS: 1\n\nb\nFrom b\n\nc\n", {0, 15}, {false, false}},
        {"no final line end", "From a\r\n\r\nbody", {0}, {false}},
        {"header only, then next", "From a\r\nX: 1\r\nFrom b\r\n\r\n", {0, 14}, {false, false}},
        {"preamble", "junk\r\nFrom a\r\n\r\nAttachment Converted: \"/f\"\r\n", {6}, {true}},
        {"attachment after a big body", "From a\r\n\r\n" + big + "\r\nAttachment Converted: \"/f\"\r\nFrom b\r\n\r\n",
         {0, big.size() + 40}, {true, false}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath("box.mbx");
        WriteAll(path, c.bytes);
        const auto found = ScanAll(path);
        // In "preamble only", the "From: x" line is a header and not a separator, so no message is
        // found.
        ASSERT_EQ(found.size(), c.offsets.size()) << c.name;
        for (size_t i = 0; i < found.size(); ++i) {
            const ScannedMessage& m = found[i].first;
            EXPECT_EQ(m.offset, c.offsets[i]) << c.name;
            EXPECT_EQ(m.number, static_cast<int>(i) + 1) << c.name;
            EXPECT_EQ(m.hasAttachments, c.attachments[i]) << c.name;
            // Each message runs up to the next offset or to the end of the file, so together the
            // lengths leave no gap.
            const qint64 end = i + 1 < found.size() ? found[i + 1].first.offset : c.bytes.size();
            EXPECT_EQ(m.offset + m.length, end) << c.name;
            if (!found[i].second.isNull()) {
                EXPECT_EQ(found[i].second, c.bytes.mid(m.offset, m.length)) << c.name;
            }
            // Bytes are handed over in place exactly when the message is no longer than
            // kMaxInPlace.
            EXPECT_EQ(found[i].second.isNull(), m.length > MailboxScanner::kMaxInPlace) << c.name;
        }
    }
    // Scanning a file that does not exist reports failure.
    EXPECT_FALSE(MailboxScanner::Scan(dir.filePath("missing.mbx"), [](const ScannedMessage&) { return true; }));
}

// Over a file many times the read buffer, with messages of every size up to just over what
// is always held whole, each message is seen in place exactly as it stands in the file.
TEST(MailboxScanner, MessagesSeenInPlaceAcrossReads)
{
    QByteArray file;
    std::vector<qint64> offsets;
    // Body sizes grow by half each step, wrap modulo kMaxInPlace + 5000, and get 40 added: 40,
    // 100, 190, 325 and so on. So they cycle up to just over kMaxInPlace until the file passes 24
    // MiB.
    for (qint64 size = 40; file.size() < (24 << 20); size = size * 3 / 2 % (MailboxScanner::kMaxInPlace + 5000) + 40) {
        offsets.push_back(file.size());
        file += "From x\r\nSubject: " + QByteArray::number(size) + "\r\n\r\n" + QByteArray(size, 'b') + "\r\n";
    }
    QTemporaryDir dir;
    WriteAll(dir.filePath("box.mbx"), file);
    const auto found = ScanAll(dir.filePath("box.mbx"));
    ASSERT_EQ(found.size(), offsets.size());
    int inPlace = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        const ScannedMessage& m = found[i].first;
        ASSERT_EQ(m.offset, offsets[i]);
        // Messages within kMaxInPlace must arrive in place. Larger ones may come without bytes.
        if (m.length <= MailboxScanner::kMaxInPlace) {
            ASSERT_FALSE(found[i].second.isNull()) << i;
        }
        if (!found[i].second.isNull()) {
            ASSERT_EQ(found[i].second, file.mid(m.offset, m.length)) << i;
            ++inPlace;
        }
    }
    // At least one message must have been seen in place, so the comparison above actually ran.
    EXPECT_GT(inPlace, 0);
}

TEST(AppendToFile, AFailedWriteLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("box.mbx");
    const QByteArray before = "From a\r\n\r\nbody\r\n";
    WriteAll(path, before);
    // With SIGXFSZ ignored, going past RLIMIT_FSIZE makes the write fail with an error instead of
    // ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The 16-byte file gets a 116-byte limit, and the 1012-byte message cannot fit under it.
    small.rlim_cur = static_cast<rlim_t>(before.size() + 100);
    setrlimit(RLIMIT_FSIZE, &small);
    const AppendResult result = AppendToFile(path, "From b\r\n\r\n" + QByteArray(1000, 'z') + "\r\n");
    // The old limit is restored before any check, so a failing expectation cannot leave later
    // tests capped.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // Whatever part was written before the failure must be gone again.
    EXPECT_EQ(ReadAll(path), before);
}

TEST(AppendToFile, AddsTheMissingLineEndOfTheLastLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("box.mbx");
    WriteAll(path, "From a\r\n\r\nno end");
    const AppendResult result = AppendToFile(path, "From b\r\n\r\n");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(ReadAll(path), "From a\r\n\r\nno end\r\nFrom b\r\n\r\n");
    // The 16-byte "no end" file grows by CRLF to 18 bytes, so the new message starts at offset 18.
    EXPECT_EQ(result.offset, 18);
    EXPECT_EQ(FindLastIndex(path), 2);
}

TEST_F(StoreTest, AMailboxThatCannotBeWrittenFallsBackToInAndSaysSo)
{
    // A directory named Locked.mbx makes it impossible to write the mailbox file.
    ASSERT_TRUE(QDir(folder.path()).mkpath("Locked.mbx"));  // a folder where the file should be
    const StoreResult result = store.StoreMessage(Message("s"), "Locked");
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.fellBackToIn);
    EXPECT_EQ(result.mailbox, "In");
    // The error text names the mailbox that could not be written, even though storing succeeded
    // through In.
    EXPECT_TRUE(result.error.contains("Locked"));
    EXPECT_EQ(FindLastIndex(Box("In").mbx()), 1);

    StoreOptions noFallback;
    noFallback.fallbackToIn = false;
    // With fallbackToIn off, storing fails and In keeps its single message.
    EXPECT_FALSE(store.StoreMessage(Message("s"), "Locked", noFallback).ok);
    EXPECT_EQ(FindLastIndex(Box("In").mbx()), 1);
}

namespace {

// FakeCipher records the account it was asked for. Its output reveals only the length of the text.
class FakeCipher : public MessageCipher {
public:
    std::optional<QByteArray> Encrypt(const QByteArray& text, const QString& account, bool, QString*) override
    {
        seenAccount = account;
        return "CIPHER[" + QByteArray::number(text.size()) + "]";
    }
    QString seenAccount;
};

}  // namespace

TEST_F(StoreTest, AMessageAskingForEncryptionIsNeverStoredInClear)
{
    // The "X" in the status and the X-Account header are the parts the asserts below tie to
    // encryption and to the account.
    const QByteArray secret = Message("secret", "UX", "Top secret body\r\n", "X-Account: work\r\n");
    const StoreResult refused = store.StoreMessage(secret, "Box");
    // Without a cipher, storing is refused and no file is created, not even in In.
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains("encrypted"));
    EXPECT_FALSE(QFile::exists(Box("Box").mbx()));
    EXPECT_FALSE(QFile::exists(Box("In").mbx()));

    FakeCipher cipher;
    store.SetCipher(&cipher);
    ASSERT_TRUE(store.StoreMessage(secret, "Box").ok);
    const QByteArray stored = ReadAll(Box("Box").mbx());
    EXPECT_FALSE(stored.contains("Top secret"));
    // The stored wrapper has an unknown sender, an empty From header, the X-Encrypted-By header,
    // the date, and a status of X in place of UX. The body is the cipher output.
    EXPECT_TRUE(stored.startsWith("From ???@???\r\nFrom:  \r\nX-Encrypted-By: KivMail 1.1.1\r\n"
                                  "Date: Tue, 05 Mar 2024 10:20:30 +0000\r\nStatus: X\r\n\r\nCIPHER["));
    // The account comes from the X-Account header.
    EXPECT_EQ(cipher.seenAccount, "work");

    // The wrapper stored again keeps its own X-Encrypted-By and body; no cipher needed.
    store.SetCipher(nullptr);
    // Dropping the separator line leaves the wrapper as a plain message.
    QByteArray wrapper = stored.mid(stored.indexOf("\r\n") + 2);
    ASSERT_TRUE(store.StoreMessage(wrapper, "Other").ok);
    const QByteArray again = ReadAll(Box("Other").mbx());
    // The second copy keeps X-Encrypted-By and the cipher body, but not the empty From header.
    EXPECT_TRUE(again.startsWith("From ???@???\r\nX-Encrypted-By: KivMail 1.1.1\r\nDate: Tue, 05 Mar 2024 10:20:30 +0000\r\n"
                                 "Status: X\r\n\r\nCIPHER["));
}

TEST(MailboxLocation, NamesAreCheckedInOnePlace)
{
    QTemporaryDir dir;
    // Names that are empty or contain "..", "/", a drive colon, a control character or an empty
    // level between backslashes all resolve to nothing.
    for (const char* bad : {"", "..", "a\\..\\b", "a/b", ".\\x", "x\ty", "c:box", "a\\\\b"})
        EXPECT_FALSE(MailboxLocation::Resolve(dir.path(), QString::fromUtf8(bad)).has_value()) << bad;
    // A backslash separates levels, so Work\Projects lives in the Work folder.
    const std::optional<MailboxLocation> nested = MailboxLocation::Resolve(dir.path(), "Work\\Projects");
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(nested->mbx(), QDir::cleanPath(dir.path()) + "/Work/Projects.mbx");
    // TRASH resolves to the lower-case trash.mbx.
    EXPECT_EQ(MailboxLocation::Resolve(dir.path(), "TRASH")->mbx(), QDir::cleanPath(dir.path()) + "/trash.mbx");
    EXPECT_EQ(MailboxNameFromPath(dir.path(), dir.filePath("Work/Projects.mbx")), QString("Work\\Projects"));
    // A path outside the mail folder yields no mailbox name.
    EXPECT_FALSE(MailboxNameFromPath(dir.path(), "/etc/passwd.mbx").has_value());
}
