// Messages stored with held counts: the files come out as when each message is counted at
// once, and a process that dies before the counts are written loses nothing.
#include "store/mailbox_counts.h"
#include "store/mailbox_state.h"
#include "store_fixture.h"

#include <set>

using namespace kiv;
using namespace kiv::test;

namespace {

// Where a mailbox's messages are before the stores under test: only in the mailbox file,
// also in a saved index, in a saved index with a line appended while closed, or in the
// open mailbox.
enum class Start { FileOnly, SavedIndex, AppendedWhileClosed, Open };

int Prepared(Start start)
{
    return start == Start::AppendedWhileClosed ? 3 : 2;
}

struct Outcome {
    MailboxState state;
    QByteArray index;
    QStringList listEntry;
    std::vector<int> numbers;

    bool operator==(const Outcome& other) const
    {
        return state.updated == other.state.updated && state.global == other.state.global &&
               state.total == other.state.total && state.unread == other.state.unread && index == other.index &&
               listEntry.mid(1) == other.listEntry.mid(1) && numbers == other.numbers;
    }
};

std::vector<int> Numbers(const MailStore& store)
{
    std::vector<int> numbers;
    for (const IndexItem& item : store.entries())
        numbers.push_back(item.number);
    return numbers;
}

class HeldCountsTest : public StoreTest {
protected:
    void Prepare(const QString& name, Start start)
    {
        Fill(name, 2);
        if (start != Start::FileOnly) {
            ASSERT_TRUE(store.Open(name, false));
            store.Close();
        }
        if (start == Start::Open) {
            ASSERT_TRUE(store.Open(name, false));
        }
        if (start == Start::AppendedWhileClosed) {
            Fill(name, 1);
        }
    }

    void StoreThree(const QString& name, bool hold)
    {
        StoreOptions options;
        options.holdCounts = hold;
        for (const char* status : {"U", "R", "U"})
            ASSERT_TRUE(store.StoreMessage(Message(QLatin1String(status), QLatin1String(status)), name, options).ok);
    }

    Outcome Files(const QString& name)
    {
        const MailboxLocation box = Box(name);
        const QByteArray index = ReadAll(box.idx());
        // The first line holds the time of the mailbox file.
        Outcome outcome{ReadMailboxState(box.dat()), index.mid(index.indexOf('\n')), {}, {}};
        const MailboxList list = MailboxList::Load(folder.path());
        const QStringList* entry = list.Find(name);
        outcome.listEntry = entry ? *entry : QStringList();
        return outcome;
    }

    Outcome Run(const QString& name, Start start, bool hold)
    {
        Prepare(name, start);
        StoreThree(name, hold);
        store.ReleaseHeldCounts();
        store.Close();
        Outcome outcome = Files(name);
        EXPECT_TRUE(store.Open(name, false));
        outcome.numbers = Numbers(store);
        store.Close();
        return outcome;
    }
};

}  // namespace

TEST_F(HeldCountsTest, FilesEndAsWhenEachMessageIsCountedAtOnce)
{
    for (const Start start : {Start::FileOnly, Start::SavedIndex, Start::AppendedWhileClosed, Start::Open}) {
        const QString tag = QString::number(static_cast<int>(start));
        const Outcome plain = Run(QStringLiteral("Plain") + tag, start, false);
        const Outcome held = Run(QStringLiteral("Held") + tag, start, true);
        const int total = Prepared(start) + 3;
        EXPECT_EQ(plain.state.total, total) << tag.toStdString();
        EXPECT_EQ(plain.listEntry.mid(1), QStringList({QString::number(total), QString::number(total - 1)}))
            << tag.toStdString();
        EXPECT_EQ(plain.numbers.size(), static_cast<size_t>(total)) << tag.toStdString();
        EXPECT_TRUE(held == plain) << tag.toStdString() << " " << held.index.constData() << "\nvs\n"
                                   << plain.index.constData();
    }
}

// Another store opening the mailbox sees it as a new process would after a crash that
// left the counts unwritten. It lists every message once; it may store in between; and when
// the held counts are written after all, the mailbox still lists every message once.
TEST_F(HeldCountsTest, UnwrittenCountsLoseNoMessage)
{
    struct Case {
        Start start;
        int held;
    };
    const Case cases[] = {{Start::FileOnly, 1},   {Start::FileOnly, 3},
                          {Start::SavedIndex, 1}, {Start::SavedIndex, 3},
                          {Start::AppendedWhileClosed, 1}, {Start::AppendedWhileClosed, 3}};
    int round = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("Box%1").arg(++round);
        SCOPED_TRACE(name.toStdString());
        Prepare(name, c.start);
        StoreOptions options;
        options.holdCounts = true;
        for (int i = 0; i < c.held; ++i)
            ASSERT_TRUE(store.StoreMessage(Message(QStringLiteral("held%1").arg(i)), name, options).ok);

        MailStore other(settings);
        auto expectAllListed = [&](MailStore& reader, int count) {
            ASSERT_TRUE(reader.Open(name, false));
            const std::vector<int> numbers = Numbers(reader);
            EXPECT_EQ(static_cast<int>(numbers.size()), count);
            EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size());
            reader.Close();
            const MailboxList list = MailboxList::Load(folder.path());
            ASSERT_NE(list.Find(name), nullptr);
            EXPECT_EQ(list.Find(name)->value(1).toInt(), count);
        };
        expectAllListed(other, Prepared(c.start) + c.held);
        ASSERT_TRUE(other.StoreMessage(Message(QStringLiteral("between")), name).ok);
        store.ReleaseHeldCounts();
        expectAllListed(other, Prepared(c.start) + 1 + c.held);
        ASSERT_TRUE(other.StoreMessage(Message(QStringLiteral("after")), name).ok);
        expectAllListed(store, Prepared(c.start) + 2 + c.held);
    }
}
