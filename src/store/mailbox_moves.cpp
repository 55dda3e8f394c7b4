/*
 * Moves, deletes and renames the files of mailboxes on disk. MoveMailboxFiles first refuses when
 * any target file exists, then renames each source file that is present with RenameNoReplace in
 * DataFiles order, and renames back those already moved when one fails. After a move or a deletion
 * the folders are synced and the old lock file is unlinked. MailboxLocks lets a caller hold the
 * locks of several mailboxes before it moves them.
 */
#include "store/mailbox_moves.h"

#include "common/file_writes.h"
#include "store/recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {
namespace {

// The files of a mailbox in the order they move: the mailbox file last, so that until it has
// moved the mailbox is whole at its old name.
QStringList DataFiles(const MailboxLocation& box)
{
    return {box.deletions(), box.idx(), box.dat(), box.mbx()};
}

QString RenameError(const QString& from, const QString& to, int error)
{
    return QStringLiteral("Cannot rename %1 to %2: %3").arg(from, to, SystemErrorText(error));
}

bool RemoveFile(const QString& path, QString* error)
{
    // A file that is already gone counts as removed, so a mailbox that has no ".d" or ".idx" still
    // deletes and moves.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    if (error)
        *error = QStringLiteral("Cannot delete %1: %2").arg(path, SystemErrorText(errno));
    return false;
}

}  // namespace

MailboxLocks::MailboxLocks(const std::vector<MailboxLocation>& boxes)
{
    for (const MailboxLocation& box : boxes) {
        // Clearing locks_ destroys the locks taken so far, and each destructor lowers its count or
        // closes its lock file, so a set that failed holds none.
        locks_.push_back(LockMailbox(box));
        if (!locks_.back()->held()) {
            error_ = locks_.back()->error();
            locks_.clear();
            return;
        }
    }
}

bool RenameNoReplace(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // With RENAME_NOREPLACE the kernel fails with EEXIST instead of replacing the target; EINVAL
    // is read as a file system that lacks the flag.
    int result = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // A file system without the flag: look first, as nothing else renames here meanwhile.
        struct stat st {};
        // lstat does not follow links, so a dangling symbolic link at the target also counts as
        // existing.
        if (::lstat(target.constData(), &st) == 0)
            errno = EEXIST;
        else
            result = ::rename(source.constData(), target.constData());
    }
    if (result == 0)
        return true;
    if (error)
        *error = RenameError(from, to, errno);
    return false;
}

bool MoveMailboxFiles(const MailboxLocation& from, const MailboxLocation& to, QString* error)
{
    const QStringList sources = DataFiles(from);
    const QStringList targets = DataFiles(to);
    for (const QString& target : targets) {
        // exists() follows links, so the isSymLink() test is what catches a dangling link at a
        // target name. The error names the mailbox file whichever target is in the way.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
            if (error)
                *error = RenameError(sources.back(), target, EEXIST);
            return false;
        }
    }
    QList<qsizetype> moved;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        // A source that is missing is skipped, so moved holds only the indices that were really
        // renamed, and the undo below touches nothing else.
        if (!QFileInfo::exists(sources[i]) && !QFileInfo(sources[i]).isSymLink())
            continue;
        if (!RenameNoReplace(sources[i], targets[i], error)) {
            // The undo passes no error pointer, so *error keeps the text of the rename that
            // failed; a failure while undoing is not reported.
            for (qsizetype done : moved)
                RenameNoReplace(targets[done], sources[done], nullptr);
            return false;
        }
        moved.append(i);
    }
    // A rename changes the entries of both folders, so both are synced.
    SyncFolder(to.folder());
    SyncFolder(from.folder());
    // The old lock file goes only after every data file has moved; failing to remove it does not
    // fail the move.
    RemoveFile(from.lock(), nullptr);
    return true;
}

bool DeleteMailboxFiles(const MailboxLocation& box, QString* error)
{
    for (const QString& path : DataFiles(box)) {
        if (!RemoveFile(path, error))
            return false;
    }
    RemoveFile(box.lock(), nullptr);
    SyncFolder(box.folder());
    return true;
}

bool RemoveEmptiedFolder(const QString& folder, QString* error)
{
    // The listing takes plain, hidden and system files; rmdir then fails while a sub-folder is
    // still there, and that failure is reported.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        if (!file.isDir() && !RemoveFile(file.filePath(), error))
            return false;
    }
    if (QDir().rmdir(folder))
        return true;
    if (error)
        *error = QStringLiteral("Cannot remove the folder %1: %2").arg(folder, SystemErrorText(errno));
    return false;
}

}  // namespace kiv
