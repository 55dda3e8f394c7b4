// A child process appends and compresses while the parent kills it at random moments.
#include "store/compressor.h"
#include "store/mailbox_file.h"
#include "store/mailbox_scanner.h"
#include "store_fixture.h"

#include <QRandomGenerator>
#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace kiv;
using namespace kiv::test;

namespace {

// The body starts with the tag line and grows by lines that name its current size until it reaches
// at least size bytes, so it may overshoot by up to one line. The same tag and size always give
// the same bytes, which lets the checker rebuild the body exactly.
QByteArray Body(const QByteArray& tag, int size)
{
    QByteArray body = tag + "\r\n";
    while (body.size() < size)
        body += "line of " + tag + " " + QByteArray::number(body.size()) + "\r\n";
    return body;
}

// Appends and compresses until killed.
[[noreturn]] void Churn(const StoreSettings& settings, int round)
{
    // The child opens its own store on the same settings, so its writes hit the parent's files.
    MailStore store(settings);
    const MailboxLocation box = *store.Locate("Box");
    for (int i = 0;; ++i) {
        // The round and the counter make each tag unique, so a duplicate or a lost message can be
        // told apart.
        const QByteArray tag = "append-" + QByteArray::number(round) + "-" + QByteArray::number(i);
        // Sizes cycle through 3000, 7000, … up to 27000 bytes as i % 7 runs from 0 to 6.
        store.StoreMessage(Message(QString::fromLatin1(tag), "R", Body(tag, 3000 + (i % 7) * 4000)), "Box");
        // Every third append is followed by a compression, so kills land in both kinds of write.
        if (i % 3 == 2)
            CompressMailbox(box);
    }
}

}  // namespace

TEST_F(StoreTest, KilledAppendsAndCompressionsLoseNothing)
{
    // Each key is the whole "Subject: …" line, up to but not including its CRLF.
    std::map<QByteArray, QByteArray> base;  // subject line -> message bytes
    for (int i = 0; i < 30; ++i) {
        const QByteArray tag = "base-" + QByteArray::number(i);
        ASSERT_TRUE(store.StoreMessage(Message(QString::fromLatin1(tag), "R", Body(tag, 2000 + i * 500)), "Box").ok);
    }
    // One compression with an index brings the status and marking lines to their steady form.
    const MailboxLocation box = Box("Box");
    ASSERT_TRUE(store.Open("Box", false));
    store.Close();
    ASSERT_TRUE(CompressMailbox(box).ok);
    // These bytes are written back every 20 rounds to reset the mailbox.
    const QByteArray baseFile = ReadAll(box.mbx());
    for (int n = 1; n <= 30; ++n) {
        const QByteArray bytes = *ReadMessageByNumber(box.mbx(), n);
        base[bytes.mid(bytes.indexOf("Subject: "), bytes.indexOf("\r\n", bytes.indexOf("Subject: ")) - bytes.indexOf("Subject: "))] = bytes;
    }

    for (int round = 0; round < 200; ++round) {
        // Along with the restored mailbox, the index, state and deletion files are removed.
        if (round % 20 == 0) {  // start again from the base messages, so rounds stay short
            WriteAll(box.mbx(), baseFile);
            for (const QString& path : {box.idx(), box.dat(), box.deletions()})
                QFile::remove(path);
        }
        // The child never returns here: Churn loops until the SIGKILL below.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            Churn(settings, round);
        // The kill comes at a random moment between 0.5 and 8 ms into the child's work.
        usleep(static_cast<useconds_t>(QRandomGenerator::global()->bounded(500, 8000)));
        kill(child, SIGKILL);
        // The child is reaped before the parent reads the files.
        waitpid(child, nullptr, 0);
        ASSERT_TRUE(store.Open("Box", false));
        // The count of opened entries must match the count the scanner finds in the file.
        const size_t listed = store.entries().size();
        store.Close();

        std::map<QByteArray, int> seen;
        int messages = 0;
        QByteArray problem;
        MailboxScanner::Scan(box.mbx(), [&](const ScannedMessage& m) {
            ++messages;
            const QByteArray bytes = *ReadFileRange(box.mbx(), m.offset, m.length);
            const qsizetype at = bytes.indexOf("Subject: ");
            const QByteArray subject = bytes.mid(at, bytes.indexOf("\r\n", at) - at);
            // mid(9) drops the "Subject: " prefix and leaves the tag.
            const QByteArray tag = subject.mid(9);
            const auto known = base.find(subject);
            // A base message must be byte-for-byte what it was. An appended one must at least end
            // like a body or contain its own tag line right after the headers.
            const bool intact = known != base.end() ? bytes == known->second
                                                    : bytes.endsWith(Body(tag, 3000).left(200)) || bytes.contains("\r\n\r\n" + tag + "\r\n");
            // A second sighting of the same subject counts as a duplicate.
            if (!intact || ++seen[subject] > 1)
                problem = "round " + QByteArray::number(round) + ": " + subject;
            if (known == base.end()) {
                const qsizetype bodyAt = bytes.indexOf("\r\n\r\n") + 4;
                const int size = static_cast<int>(bytes.size() - bodyAt);
                // In a tag such as "append-12-5", the third part is the counter i, from which the
                // expected size follows.
                const int i = tag.split('-').value(2).toInt();
                // The body must equal the rebuilt one exactly, so a message cut short by the kill
                // is caught.
                if (bytes.mid(bodyAt) != Body(tag, 3000 + (i % 7) * 4000) || size <= 0)
                    problem = "torn message in round " + QByteArray::number(round) + ": " + tag;
            }
            // The scan callback reports whether everything checked so far is fine.
            return problem.isEmpty();
        });
        ASSERT_TRUE(problem.isEmpty()) << problem.constData();
        // Every base message must survive each round exactly once.
        for (const auto& [subject, bytes] : base)
            ASSERT_EQ(seen[subject], 1) << "round " << round << " lost " << subject.constData();
        ASSERT_EQ(static_cast<int>(listed), messages) << "round " << round;
    }
}
