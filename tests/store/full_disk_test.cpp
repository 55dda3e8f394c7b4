// Writes of the store on a full disk, on a real small tmpfs and through an injected write
// failure: each operation either completes or leaves every file as it was and says why.
#include "common/file_writes.h"
#include "common/ini_file.h"
#include "store/deletion_list.h"
#include "store/mailbox_password.h"
#include "store/recovery.h"
#include "small_disk.h"
#include "store_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <cerrno>

using namespace kiv;
using namespace kiv::test;

namespace {

// The result of one operation: whether it went through, and the error text if it did not.
struct Outcome {
    bool ok = false;
    QString error;
};

// One store write under test, along with what a failure must report and what a success must leave
// behind.
struct Operation {
    const char* name;
    std::function<Outcome(MailStore&, const MailboxLocation&)> run;
    // What a failure must say: one of these texts appears in the error.
    std::function<QStringList(const MailboxLocation&)> errorNames;
    // The counts follow from MakeMailbox. Four messages with number 2 on the deletion list give 3
    // listed messages; an append makes 4; deleting {2, 3} leaves 2.
    int listedAfter;  // messages a rebuild lists when the operation went through
    // A file that a failure may still have replaced as a whole: the index is written before
    // the state file, and either index opens.
    const char* mayBeReplaced = "";
};

const Operation kOperations[] = {
    {"append",
     [](MailStore& store, const MailboxLocation&) {
         StoreOptions options;
         options.fallbackToIn = false;
         const StoreResult result = store.StoreMessage(Message("new"), "Box", options);
         return Outcome{result.ok, result.error};
     },
     [](const MailboxLocation& box) { return QStringList{box.mbx(), box.dat()}; }, 4},
    {"index save",
     [](MailStore&, const MailboxLocation& box) {
         // The mailbox stays locked while the index is rebuilt and saved.
         const std::unique_ptr<MailboxLock> lock = LockMailbox(box);
         Outcome outcome;
         outcome.ok = SaveIndex(box, *RebuildIndex(box, IndexFormat(), false), IndexFormat(), false, false,
                                &outcome.error);
         return outcome;
     },
     [](const MailboxLocation& box) { return QStringList{box.idx(), box.dat()}; }, 3, "Box.idx"},
    {"compression",
     [](MailStore&, const MailboxLocation& box) {
         const CompressResult result = CompressMailbox(box);
         return Outcome{result.ok, result.error};
     },
     [](const MailboxLocation&) { return QStringList{kCompressWriteError}; }, 3},
    {"deletion list",
     [](MailStore&, const MailboxLocation& box) {
         Outcome outcome;
         outcome.ok = WriteDeletionList(box.deletions(), {2, 3}, &outcome.error);
         return outcome;
     },
     [](const MailboxLocation& box) { return QStringList{box.deletions()}; }, 2},
};

// Every file of a folder with its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    // The map is keyed by file name only, covers hidden files and does not descend into
    // subfolders.
    std::map<QString, QByteArray> files;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden);
    while (entries.hasNext()) {
        entries.next();
        files[entries.fileName()] = ReadAll(entries.filePath());
    }
    return files;
}

void CopyFiles(const QString& from, const QString& to)
{
    // The target is emptied first, so each step starts from exactly the original files.
    QDir(to).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
}

StoreSettings SettingsFor(const QString& folder)
{
    StoreSettings settings;
    settings.mailFolder = folder;
    settings.mailerName = QStringLiteral("KivMail 1.1.1");
    return settings;
}

// A protected mailbox of four messages with an index, a deletion list and, as after an
// append while it was closed, [State] Updated on.
void MakeMailbox(const QString& folder)
{
    // The first three messages go in, and Open and Close write the index. The fourth message is
    // then appended while the mailbox is closed.
    MailStore store(SettingsFor(folder));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(store.StoreMessage(Message(QStringLiteral("m%1").arg(i)), "Box").ok);
    const MailboxLocation box = *store.Locate("Box");
    EXPECT_TRUE(store.Open("Box", false));
    store.Close();
    EXPECT_TRUE(store.StoreMessage(Message("m4"), "Box").ok);
    EXPECT_TRUE(WriteDeletionList(box.deletions(), {2}));
    EXPECT_TRUE(SetMailboxPassword(box.dat(), QStringLiteral("secret")));
}

struct DiskKind {
    const char* name;
    bool real;
};

class FullDiskTest : public ::testing::TestWithParam<DiskKind> {
protected:
    void SetUp() override
    {
        if (!GetParam().real)
            return;
        // This is a 4 MiB disk. If it cannot be mounted, the test is skipped and only the injected
        // failure runs.
        disk = std::make_unique<SmallDisk>(qint64{4} << 20);
        if (!disk->mounted())
            GTEST_SKIP() << "no real full disk here: " << disk->why().toStdString()
                         << "; the injected write failure covers the same cases";
    }

    QString Root() const { return GetParam().real ? disk->path() : scratch.path(); }

    // How full the disk gets in the steps of a run: free pages of the real disk, bytes
    // left before the injected failure.
    std::vector<qint64> Steps() const
    {
        std::vector<qint64> steps;
        // On the real disk, 0 to 4 free pages of 4096 bytes are left; with injection, the steps
        // are 0, 113, …, 2373 bytes, 22 in all.
        const qint64 last = GetParam().real ? 4 : 2400;
        for (qint64 step = 0; step <= last; step += GetParam().real ? 1 : 113)
            steps.push_back(step);
        return steps;
    }

    std::unique_ptr<InjectedWriteFailure> Fill(qint64 step)
    {
        // Writes fail with ENOSPC once step bytes have been written, for as long as the returned
        // object lives.
        if (!GetParam().real)
            return std::make_unique<InjectedWriteFailure>(step, ENOSPC);
        // The real disk is filled until step × 4096 bytes remain, and there is nothing to hold on
        // to.
        EXPECT_TRUE(disk->FillLeaving(step * 4096));
        return nullptr;
    }

    // The filler lives in Root, outside the mail folder, so it never shows up in a snapshot.
    void Empty() { QFile::remove(QDir(Root()).filePath(QStringLiteral("filler"))); }

    QTemporaryDir scratch;
    std::unique_ptr<SmallDisk> disk;
};

}  // namespace

TEST_P(FullDiskTest, EveryWriteCompletesOrLeavesAllFilesAsTheyWere)
{
    const QString original = scratch.filePath(QStringLiteral("original"));
    ASSERT_TRUE(QDir().mkpath(original));
    MakeMailbox(original);
    const QString folder = QDir(Root()).filePath(QStringLiteral("mail"));
    for (const Operation& operation : kOperations) {
        int failures = 0;
        for (const qint64 step : Steps()) {
            const std::string where = QStringLiteral("%1 at step %2").arg(QLatin1String(operation.name)).arg(step).toStdString();
            CopyFiles(original, folder);
            MailStore store(SettingsFor(folder));
            const MailboxLocation box = *store.Locate("Box");
            const std::map<QString, QByteArray> before = Snapshot(folder);
            Outcome outcome;
            {
                // The fault ends with this block, so the checks below run with normal writes.
                const std::unique_ptr<InjectedWriteFailure> fault = Fill(step);
                outcome = operation.run(store, box);
                // Space is freed before the checks, which themselves open and rebuild the mailbox.
                Empty();
            }
            const std::map<QString, QByteArray> after = Snapshot(folder);
            if (!outcome.ok) {
                ++failures;
                for (const auto& [name, bytes] : before) {
                    // Only the file the operation names as replaceable may differ after a failure.
                    if (name != QLatin1String(operation.mayBeReplaced)) {
                        EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << where << ": " << name.toStdString();
                    }
                }
                // Temporary or partial files that a failed write left behind would show up here.
                EXPECT_EQ(after.size(), before.size()) << where << ": files were added";
                const QStringList names = operation.errorNames(box);
                EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                        [&outcome](const QString& name) { return outcome.error.contains(name); }))
                    << where << ": " << outcome.error.toStdString();
            } else {
                const std::unique_ptr<MailboxLock> lock = LockMailbox(box);
                // A completed operation must leave files from which a rebuild lists the expected
                // number of messages.
                EXPECT_EQ(static_cast<int>(RebuildIndex(box, IndexFormat(), false)->items.size()), operation.listedAfter)
                    << where;
            }
            const IniFile dat = IniFile::Load(box.dat());
            // The password protection must survive in every outcome, whether the write completed
            // or failed.
            EXPECT_TRUE(dat.ReadBool("State", "Protected", false)) << where;
            EXPECT_FALSE(dat.ReadString("State", "Pass", "").isEmpty()) << where;
            ASSERT_TRUE(store.Open("Box", false)) << where;
            std::set<int> numbers;
            for (const IndexItem& item : store.entries())
                EXPECT_TRUE(numbers.insert(item.number).second) << where << ": number " << item.number << " twice";
            store.Close();
        }
        // An operation that never failed shows that the steps did not reach a full disk for it.
        EXPECT_GT(failures, 0) << operation.name << " never met the full disk";
    }
}

// Each instance takes its name from DiskKind.name, giving Tmpfs and InjectedFailure.
INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTest,
                         ::testing::Values(DiskKind{"Tmpfs", true}, DiskKind{"InjectedFailure", false}),
                         [](const auto& info) { return std::string(info.param.name); });
