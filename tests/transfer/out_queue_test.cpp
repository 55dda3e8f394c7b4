/*
 * Checks that entries from one Scan of Out still resolve correctly after the mailbox changes.
 * QueueAndScan queues plain messages and scans once; Read and NumbersNow then match those entries
 * against the file as it is now, by content as well as by place.
 */
#include "send_test_support.h"

#include "transfer/out_queue.h"

namespace kiv {
namespace {

class OutQueueTest : public test::SendTest {
protected:
    std::vector<QueuedEntry> QueueAndScan(const QStringList& subjects)
    {
        for (const QString& subject : subjects)
            Queue({subject, QStringLiteral("reader@example.test"), {}, {}, {}, "Hello.\r\n"});
        return *queue.Scan();
    }
    static QString SubjectOf(const std::optional<QByteArray>& bytes)
    {
        if (!bytes)
            return QStringLiteral("<gone>");
        // 9 is the length of "Subject: "; a message that is gone shows as "<gone>".
        const qsizetype at = bytes->indexOf("Subject: ") + 9;
        return QString::fromUtf8(bytes->mid(at, bytes->indexOf("\r\n", at) - at));
    }
    OutQueue queue{Path("out.mbx")};
};

// Messages of Out are found again after the mailbox changed under the run, and a message
// whose header changed is never taken for the one the run read.
TEST_F(OutQueueTest, MessagesAreFoundAgainAfterOutChanged)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        QStringList readBack;   // subjects read for entries a, b, c
        std::vector<int> numbersOfAandC;
    };
    // After compression the numbers shift: with b removed, c moves from 3 to 2; with a removed,
    // only c is asked for and now sits at 2.
    const Case cases[] = {
        {"unchanged", [] {}, {"a", "b", "c"}, {1, 3}},
        {"more queued", [this] { Queue({"d", "r@example.test", {}, {}, {}, "x\r\n"}); }, {"a", "b", "c"}, {1, 3}},
        {"b removed and compressed", [this] { store.CompressMailboxNamed("Out", {2}); }, {"a", "<gone>", "c"}, {1, 2}},
        {"a removed and compressed", [this] { store.CompressMailboxNamed("Out", {1}); }, {"<gone>", "b", "c"}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh Out, so numbering restarts at 1 for a, b, c.
        QFile::remove(Path("out.mbx"));
        const std::vector<QueuedEntry> entries = QueueAndScan({"a", "b", "c"});
        c.change();
        QStringList read;
        for (const QueuedEntry& entry : entries)
            read << SubjectOf(queue.Read(entry));
        EXPECT_EQ(read, c.readBack);
        EXPECT_EQ(queue.NumbersNow({entries[0], entries[2]}), c.numbersOfAandC);
    }
}

TEST_F(OutQueueTest, IdenticalCopiesAreTakenOnceEachAndByTheirPlaceFirst)
{
    const std::vector<QueuedEntry> entries = QueueAndScan({"same", "same", "same"});
    // Among three identical copies, an entry gets its own place first, here 2.
    EXPECT_EQ(queue.NumbersNow({entries[1]}), std::vector<int>{2});
    // Asking twice for entry 3 gives its own place 3 once, and the repeat falls on another
    // identical copy, 1, so no number is given twice.
    EXPECT_EQ(queue.NumbersNow({entries[2], entries[2]}), (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace kiv
