/*
 * Runs the built mail tool as a child process and checks its mbox commands end to end: append from
 * standard input, list, show, reindex and compress, plus the exit code and output stream each
 * failure uses. Every run goes through Tool, which starts the program, feeds its input, closes the
 * channel and gathers exit code, standard output and standard error into a ToolRun. The later
 * tests cover the shared mailbox files: two appenders racing for the lock, a lock held by the test
 * itself, recovery of half-finished writes before any reading command, and writes on a full or
 * read-only small disk.
 */
#include "store/deletion_list.h"
#include "store/mailbox_file.h"
#include "store/mailbox_lock.h"
#include "store/mailbox_password.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_state.h"
#include "small_disk.h"
#include "store_fixture.h"

#include <QDir>
#include <QProcess>
#include <map>

using namespace kiv;
using namespace kiv::test;

namespace {

// Exit code and both output streams of one tool run, as Tool gathers them.
struct ToolRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the tool with args, writes input to its standard input and closes the channel so the tool
// reads end of input instead of waiting for more, then waits up to 30000 ms and collects exit
// code, standard output and standard error.
ToolRun Tool(const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(KIVMAIL_TOOL), args);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

}  // namespace

// Three appends build the mailbox for the other commands; the second message has no From line and
// a body line that starts with From, which show must return quoted.
TEST_F(StoreTest, ToolAppendsListsShowsReindexesAndCompresses)
{
    const QString mbx = Box("Box").mbx();
    ASSERT_EQ(Tool({"mbox", "append", mbx}, Message("first\tone")).code, 0);
    ASSERT_EQ(Tool({"mbox", "append", mbx}, "Subject: second\n\nFrom here\n").code, 0);
    ASSERT_EQ(Tool({"mbox", "append", mbx}, Message("third", "R")).code, 0);

    const ToolRun list = Tool({"mbox", "list", mbx});
    EXPECT_EQ(list.code, 0);
    // Each list line is tab-separated as number, byte offset, length, status, sender and subject,
    // and mid(3) keeps the last three. The tab inside the first subject must come out as a space
    // so the line still splits into six fields.
    const QByteArrayList lines = list.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].split('\t').mid(3), (QByteArrayList{"U", "\"Ann Example\" <Ann@Example.org>", "first one"}));
    const QByteArrayList second = lines[1].split('\t');
    EXPECT_EQ(second[0], "2");

    const ToolRun show = Tool({"mbox", "show", mbx, "2"});
    EXPECT_EQ(show.code, 0);
    // Fields 1 and 2 of the second line are its byte offset and length in the mbx, so show must
    // print exactly that stored range; its ending proves the stored text uses CRLF and quotes the
    // body line as >From.
    EXPECT_EQ(show.out, ReadAll(mbx).mid(second[1].toLongLong(), second[2].toLongLong()));
    EXPECT_TRUE(show.out.endsWith("\r\n>From here\r\n"));

    const ToolRun reindex = Tool({"mbox", "reindex", mbx});
    EXPECT_EQ(reindex.code, 0);
    // reindex prints the message count, here 3, and writes the idx file.
    EXPECT_EQ(reindex.out, "3\n");
    EXPECT_TRUE(QFile::exists(Box("Box").idx()));

    // Listing entry 1 in the deletion list makes message 1 show status UD; compress then drops it,
    // leaving two lines.
    ASSERT_TRUE(WriteDeletionList(Box("Box").deletions(), {1}));
    EXPECT_EQ(Tool({"mbox", "list", mbx}).out.split('\n')[0].split('\t')[3], "UD");
    EXPECT_EQ(Tool({"mbox", "compress", mbx}).code, 0);
    EXPECT_EQ(Tool({"mbox", "list", mbx}).out.count('\n'), 2);
}

// Each argument list is invalid: no verb, an unknown verb, a mailbox not yet created, a
// non-numeric message number, a file named box.txt, an unknown command. Each must exit non-zero,
// write text to stderr and nothing to stdout.
TEST_F(StoreTest, ToolErrorsGoToStderrWithANonZeroExit)
{
    const QString mbx = Box("Box").mbx();
    for (const QStringList& args : {QStringList{"mbox"}, QStringList{"mbox", "frob", mbx}, QStringList{"mbox", "list", mbx},
                                    QStringList{"mbox", "show", mbx, "x"}, QStringList{"mbox", "list", Path("box.txt")},
                                    QStringList{"nosuch"}}) {
        const ToolRun run = Tool(args);
        EXPECT_NE(run.code, 0) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString();
    }
    // Empty input and a message with status UX are both refused, and neither may create the mbx.
    EXPECT_NE(Tool({"mbox", "append", mbx}, "").code, 0);
    EXPECT_NE(Tool({"mbox", "append", mbx}, Message("secret", "UX")).code, 0);
    EXPECT_FALSE(QFile::exists(mbx));
    // --help is the one success here: usage on stdout with exit 0.
    const ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("mbox reindex FILE.mbx"));
}

namespace {

// Builds 40 CRLF lines that each carry the tag, so a message cut short or mixed with another
// writer's bytes fails the endsWith check in the race test.
QByteArray LockBody(const QByteArray& tag)
{
    QByteArray body;
    for (int line = 0; line < 40; ++line)
        body += tag + " line " + QByteArray::number(line) + "\r\n";
    return body;
}

}  // namespace

// Runs 200 rounds of two appenders, both started before either gets its input, so their writes
// overlap. An append that exits 0 is recorded; one that fails must say the mailbox is in use.
// Afterwards every scanned message must be a recorded one with its body whole, the count must
// equal the successes, and the state file's global count must agree.
TEST_F(StoreTest, TwoToolsAppendingAtOnceKeepEveryMessageWhole)
{
    const QString mbx = Box("Box").mbx();
    std::map<QByteArray, QByteArray> stored;  // subject -> body of each append that said it succeeded
    for (int pair = 0; pair < 200; ++pair) {
        QProcess writers[2];
        QByteArray tags[2];
        for (int i = 0; i < 2; ++i) {
            tags[i] = (i == 0 ? "a-" : "b-") + QByteArray::number(pair);
            writers[i].start(QStringLiteral(KIVMAIL_TOOL), {"mbox", "append", mbx});
        }
        for (int i = 0; i < 2; ++i) {
            writers[i].write(Message(QString::fromLatin1(tags[i]), "U", LockBody(tags[i])));
            writers[i].closeWriteChannel();
        }
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(writers[i].waitForFinished(30000));
            const QByteArray err = writers[i].readAllStandardError();
            if (writers[i].exitCode() == 0)
                stored[tags[i]] = LockBody(tags[i]);
            else
                ASSERT_TRUE(err.contains("Box is in use")) << err.constData();
        }
    }
    int messages = 0;
    MailboxScanner::Scan(mbx, [&](const ScannedMessage& m) {
        ++messages;
        const QByteArray bytes = *ReadFileRange(mbx, m.offset, m.length);
        // Adding 9 skips the text Subject: and its space, so tag is the rest of that header line.
        const qsizetype at = bytes.indexOf("Subject: ") + 9;
        const QByteArray tag = bytes.mid(at, bytes.indexOf("\r\n", at) - at);
        EXPECT_TRUE(stored.count(tag)) << "unexpected message " << tag.constData();
        // The blank line before the body is part of the expected ending, so a body that lost or
        // gained any bytes fails.
        EXPECT_TRUE(bytes.endsWith("\r\n\r\n" + stored[tag])) << "torn message " << tag.constData();
        return true;
    });
    EXPECT_EQ(messages, static_cast<int>(stored.size()));
    EXPECT_EQ(ReadMailboxState(Box("Box").dat()).global, messages);
}

// While the test holds the lock, both a writer and a reader exit with code 1 and name the mailbox
// Box, and the file keeps its bytes.
TEST_F(StoreTest, AWriterWaitsForTheLockThenFailsNamingTheMailbox)
{
    const QString mbx = Box("Box").mbx();
    ASSERT_EQ(Tool({"mbox", "append", mbx}, Message("one")).code, 0);
    const QByteArray before = ReadAll(mbx);
    const MailboxLock held(Box("Box"));
    ASSERT_TRUE(held.held());
    for (const QStringList& args : {QStringList{"mbox", "append", mbx}, QStringList{"mbox", "list", mbx}}) {
        const ToolRun run = Tool(args, Message("two"));
        EXPECT_EQ(run.code, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("The mailbox Box is in use by another program")) << run.err.constData();
    }
    EXPECT_EQ(ReadAll(mbx), before);
}

// What a writer that was killed leaves behind: half an append with its note, a compression
// that had set the deletion list aside, and the temporary file of an atomic write.
TEST_F(StoreTest, EveryReadingCommandRecoversInterruptedWritesFirst)
{
    struct Case {
        QStringList args;
        QByteArray out;  // empty: compared with the second message's bytes
    };
    const MailboxLocation box = Box("Box");
    // For each reading command the folder is emptied and rebuilt with every kind of leftover. The
    // command must succeed, cut the mbx back to the size in the note, restore the deletion list
    // from its .old copy, delete the leftovers and keep the file it did not create. An empty out
    // means show is checked against message 2 as read back; reindex must print 1.
    const Case cases[] = {{{"list"}, {}}, {{"show", "2"}, {}}, {{"reindex"}, "1\n"}};
    for (const Case& c : cases) {
        // Hidden files are removed too, so nothing from the previous case remains.
        for (const QString& file : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(Path(file));
        ASSERT_EQ(Tool({"mbox", "append", box.mbx()}, Message("one")).code, 0);
        ASSERT_EQ(Tool({"mbox", "append", box.mbx()}, Message("two")).code, 0);
        const QByteArray whole = ReadAll(box.mbx());
        // The note holds the mbx size before the torn append, the length recovery must cut the
        // file back to.
        WriteAll(box.mbx() + ".append", QByteArray::number(whole.size()));
        WriteAll(box.mbx(), whole + "From half\r\nSubject: cut");
        WriteAll(box.tmp(), "From new\r\n");
        WriteAll(box.deletions() + ".old", "1\r\n");
        // leftover, named .kivtmp- plus a suffix, must be removed; usersFile, ending .backup, must
        // stay.
        const QString leftover = box.dat() + ".kivtmp-q1w2e3";
        const QString usersFile = box.dat() + ".backup";
        for (const QString& path : {leftover, usersFile})
            WriteAll(path, "x");

        // Builds mbox VERB FILE and then any further argument, taking the verb from the first
        // element of the case, such as show followed by 2.
        const ToolRun run = Tool(QStringList{"mbox"} + c.args.mid(0, 1) + QStringList{box.mbx()} + c.args.mid(1));
        ASSERT_EQ(run.code, 0) << run.err.constData();
        EXPECT_EQ(ReadAll(box.mbx()), whole);
        // list must show both messages, with message 1 marked UD from the restored deletion list.
        if (c.args[0] == "list")
            EXPECT_TRUE(run.out.startsWith("1\t") && run.out.split('\t')[3] == "UD" && run.out.count('\n') == 2)
                << run.out.constData();
        else
            EXPECT_EQ(run.out, c.out.isEmpty() ? *ReadMessageByNumber(box.mbx(), 2) : c.out);
        EXPECT_EQ(ReadAll(box.deletions()), "1\r\n");
        for (const QString& gone : {box.mbx() + ".append", box.tmp(), box.deletions() + ".old", leftover})
            EXPECT_FALSE(QFile::exists(gone)) << gone.toStdString();
        EXPECT_TRUE(QFile::exists(usersFile));
    }
}

// On a 1 MiB disk filled to the last byte, append and reindex must both exit 1, name the disk path
// in stderr and leave every existing file, the dat file with its password included, byte for byte
// as before.
TEST_F(StoreTest, ToolWritesOnAFullDiskFailAndKeepTheFiles)
{
    SmallDisk disk(qint64{1} << 20);
    // GTEST_SKIP returns from the test when the small disk cannot be mounted.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString() << "; FullDiskTest covers these writes through an injected failure";
    const QString mbx = QDir(disk.path()).filePath("box.mbx");
    ASSERT_EQ(Tool({"mbox", "append", mbx}, Message("one")).code, 0);
    ASSERT_EQ(Tool({"mbox", "reindex", mbx}).code, 0);
    ASSERT_TRUE(SetMailboxPassword(QDir(disk.path()).filePath("box.dat"), QStringLiteral("secret")));
    ASSERT_EQ(Tool({"mbox", "append", mbx}, Message("two")).code, 0);
    ASSERT_TRUE(disk.FillLeaving(0));
    const QStringList files = QDir(disk.path()).entryList(QDir::Files);
    std::map<QString, QByteArray> before;
    for (const QString& file : files)
        before[file] = ReadAll(QDir(disk.path()).filePath(file));
    for (const QStringList& args : {QStringList{"mbox", "append", mbx}, QStringList{"mbox", "reindex", mbx}}) {
        const ToolRun run = Tool(args, Message("three"));
        EXPECT_EQ(run.code, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(disk.path().toUtf8())) << run.err.constData();
        for (const QString& file : files)
            EXPECT_EQ(ReadAll(QDir(disk.path()).filePath(file)), before[file]) << file.toStdString();
    }
}

// Runs twice, with and without box.lock, on a small disk made read-only. compress and reindex must
// exit 1 naming the file that failed and the read-only error, without the disk-space hint, while
// list still succeeds and shows the one message.
TEST_F(StoreTest, ErrorsInAReadOnlyFolderSayWhatFailedAndWhere)
{
    for (const bool lockFileThere : {true, false}) {
        SmallDisk disk(qint64{1} << 20);
        // A skip here ends the whole test, including the second pass.
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        const QDir folder(disk.path());
        const QString mbx = folder.filePath("box.mbx");
        ASSERT_EQ(Tool({"mbox", "append", mbx}, Message("one")).code, 0);
        if (!lockFileThere) {
            ASSERT_TRUE(QFile::remove(folder.filePath("box.lock")));
        }
        ASSERT_TRUE(disk.MakeReadOnly());
        // Without a lock file the lock is what fails first; with one, the write itself.
        const struct {
            const char* verb;
            QString failedFile;
        } cases[] = {{"compress", folder.filePath(lockFileThere ? "box.tmp" : "box.lock")},
                     {"reindex", folder.filePath(lockFileThere ? "box.idx" : "box.lock")}};
        for (const auto& c : cases) {
            const ToolRun run = Tool({"mbox", c.verb, mbx});
            EXPECT_EQ(run.code, 1) << c.verb;
            EXPECT_TRUE(run.err.contains(c.failedFile.toUtf8()) && run.err.contains("Read-only file system"))
                << run.err.constData();
            EXPECT_FALSE(run.err.contains("Check disk space"));
        }
        const ToolRun list = Tool({"mbox", "list", mbx});
        EXPECT_EQ(list.code, 0) << list.err.constData();
        EXPECT_EQ(list.out.count('\n'), 1);
    }
}

// The old encoder put the encoded words of a long subject on a continuation line.
TEST_F(StoreTest, ToolListsFoldedSubjectsDecoded)
{
    const QString mbx = Box("Box").mbx();
    // The Subject header is empty on its own line and its encoded word sits on the folded line
    // after it; list must unfold and decode it into the sixth field.
    const QByteArray folded = "From: Ann <ann@example.org>\r\n"
                              "Subject:\r\n =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen_-_Besprechung_am_Montag?=\r\n"
                              "Status: U\r\n\r\nbody\r\n";
    ASSERT_EQ(Tool({"mbox", "append", mbx}, folded).code, 0);
    const QByteArrayList fields = Tool({"mbox", "list", mbx}).out.trimmed().split('\t');
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(QString::fromUtf8(fields[5]), QStringLiteral("Grüße aus München - Besprechung am Montag"));
    EXPECT_EQ(fields[3], "U");
}
