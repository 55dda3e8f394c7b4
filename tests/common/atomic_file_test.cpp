/*
 * Checks kiv::WriteFileAtomically and kiv::RemoveAtomicWriteLeftovers against real files in
 * temporary folders. A write that fails with an injected error must leave the old file as it was,
 * name the file in its error text and leave no other file in the folder. A rewrite keeps the
 * replaced file's mode and writes through a symbolic link. Cleanup removes only the leftover names
 * that match a listed file and that no live writer still holds locked, and a name close to the
 * length limit can still be written.
 */
#include "common/atomic_file.h"
#include "common/file_writes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Returns "<missing>" when the file cannot be opened, so a lost file fails the comparison instead
// of reading as empty.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden and system entries are included, so no leftover file escapes the count.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndNamesIt)
{
    struct Case {
        qint64 bytesLeft;
        int error;
        const char* said;
    };
    // Each number is smaller than the 8192 bytes written below.
    const Case cases[] = {{0, ENOSPC, "No space left"}, {5, ENOSPC, "No space left"}, {4095, EIO, "Input/output"}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("state.dat");
        ASSERT_TRUE(kiv::WriteFileAtomically(path, "[State]\r\nTotal=3\r\nPass=x\r\n"));
        QString error;
        {
            // The fault lives only in this block, so the reads and the listing that follow run
            // without it.
            const kiv::InjectedWriteFailure fault(c.bytesLeft, c.error);
            EXPECT_FALSE(kiv::WriteFileAtomically(path, QByteArray(8192, 'n'), &error)) << c.bytesLeft;
        }
        EXPECT_EQ(Read(path), "[State]\r\nTotal=3\r\nPass=x\r\n");
        // The error text must carry both the path and the system message for the case's errno.
        EXPECT_TRUE(error.contains(path) && error.contains(c.said)) << error.toStdString();
        EXPECT_EQ(Entries(dir.path()), QStringList{"state.dat"});
    }
}

TEST(AtomicFile, KeepsTheModeOfTheFileItReplacesAndFollowsALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kivmail.ini");
    ASSERT_TRUE(kiv::WriteFileAtomically(path, "a", nullptr, kiv::kOwnerOnly));
    // Sets the file to 0640, so the next default write can be seen to keep that mode.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(kiv::WriteFileAtomically(path, "b"));
    // The mask 0x7077 keeps Qt's owner, group and other bits and drops its User bits, which
    // describe the current user rather than the file.
    EXPECT_EQ(QFile::permissions(path) & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    const QString link = dir.filePath("link.ini");
    ASSERT_TRUE(QFile::link(path, link));
    // Writing through the link must replace the target's content and leave the link itself in
    // place.
    ASSERT_TRUE(kiv::WriteFileAtomically(link, "c"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Read(path), "c");
}

TEST(AtomicFile, RemovesOnlyItsOwnAbandonedTemporaryFiles)
{
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"box.dat.kivtmp-a1b2c3", true},   {"mail.ini.kivtmp-zz9900", true},  {"box.dat.kivtmp-a1b2c", false},
        {"box.dat.kivtmp-a1b2c3d", false}, {"box.dat.kivtmp-A1B2C3", false}, {"box.dat.backup", false},
        {"box.dat.Ab3dE9", false},         {"other.dat.kivtmp-a1b2c3", false}, {"box.datkivtmp-a1b2c3", false},
    };
    // Only a listed name followed by .kivtmp- and six lowercase letters or digits counts as a
    // leftover. A wrong length, upper case, another suffix, an unlisted name or a missing dot
    // keeps the file.
    QTemporaryDir dir;
    for (const Case& c : cases) {
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A writer that still lives holds its temporary file locked.
    const QString live = dir.filePath("box.idx.kivtmp-000000");
    // An exclusive flock held on a raw descriptor plays a live writer, and the cleanup must pass
    // this file over.
    const int fd = ::open(QFile::encodeName(live).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    kiv::RemoveAtomicWriteLeftovers(dir.path(), {"box.dat", "box.idx", "mail.ini"});
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(QFile::exists(live));
    ::close(fd);
    // Once the descriptor is closed the lock is gone, so the same file now counts as abandoned.
    kiv::RemoveAtomicWriteLeftovers(dir.path(), {"box.idx"});
    EXPECT_FALSE(QFile::exists(live));
}

TEST(AtomicFile, ALongNameStillGetsATemporaryFileBesideIt)
{
    QTemporaryDir dir;
    // Each ü takes two UTF-8 bytes, 250 in all, and ".pdf" brings the name to 254 bytes. Adding a
    // temporary suffix to this name would therefore pass the 255-byte limit on file names.
    const QString path = dir.filePath(QString(125, u'ü') + ".pdf");  // 254 bytes
    EXPECT_TRUE(kiv::WriteFileAtomically(path, "x"));
    EXPECT_EQ(Read(path), "x");
    // Exactly one entry afterwards means no temporary file survives.
    EXPECT_EQ(Entries(dir.path()).size(), 1);
}
