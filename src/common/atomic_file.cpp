#include "common/atomic_file.h"

#include "common/file_writes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <optional>
#include <unistd.h>

namespace kiv {
namespace {

// Owner, group and other bits; Qt's "user" bits repeat one of them.
constexpr QFileDevice::Permissions kModeBits = QFileDevice::Permissions(0x7077);
constexpr qsizetype kMaxNameBytes = 255;
constexpr qsizetype kRandomLength = 6;
const QByteArray kTempMarker = QByteArrayLiteral(".kivtmp-");
constexpr int kNameAttempts = 64;

mode_t ModeOf(QFileDevice::Permissions permissions)
{
    const auto bits = static_cast<unsigned>(permissions.toInt());
    return static_cast<mode_t>((((bits >> 12) & 7u) << 6) | (((bits >> 4) & 7u) << 3) | (bits & 7u));
}

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

bool IsRandomPart(QStringView text)
{
    return text.size() == kRandomLength && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
           });
}

// The start of the temporary names for a file: the file name, shortened at a character
// boundary where the whole name would exceed the file system's limit, and the marker.
QByteArray TempPrefix(const QString& fileName)
{
    QByteArray name = QFile::encodeName(fileName);
    qsizetype keep = kMaxNameBytes - kTempMarker.size() - kRandomLength;
    if (name.size() > keep) {
        while (keep > 0 && (static_cast<unsigned char>(name.at(keep)) & 0xC0) == 0x80)
            --keep;
        name.truncate(keep);
    }
    return name + kTempMarker;
}

QByteArray RandomPart()
{
    QByteArray part(kRandomLength, Qt::Uninitialized);
    for (char& c : part)
        c = kAlphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof(kAlphabet) - 1))];
    return part;
}

bool SameFile(int fd, const QByteArray& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Whether the file holds exactly these bytes already, with the mode asked for.
bool AlreadyHolds(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (file.size() != bytes.size() || (permissions && (file.permissions() & kModeBits) != (permissions & kModeBits)))
        return false;
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// The file a write to `path` replaces: the end of a symbolic link.
QString ReplacedFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// One temporary file beside the target, locked for as long as it is open so that the
// removal of leftovers never takes it for one.
class TempFile {
public:
    ~TempFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }

    // Creates the file with `mode` (before the umask); false with errno set.
    bool Create(const QString& target, mode_t mode)
    {
        const QFileInfo info(target);
        const QByteArray prefix = QFile::encodeName(info.absolutePath()) + '/' + TempPrefix(info.fileName());
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const QByteArray path = prefix + RandomPart();
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return false;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) {
                fd_ = fd;
                path_ = path;
                return true;
            }
            ::close(fd);  // taken for a leftover and removed at the moment it was made
        }
        errno = EEXIST;
        return false;
    }

    int fd() const { return fd_; }
    const QByteArray& path() const { return path_; }

    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

    // The file has been renamed into place; nothing is left to remove.
    void Release() { path_.clear(); }

private:
    int fd_ = -1;
    QByteArray path_;
};

// The mode the new file gets; nothing when it keeps the mode it was created with.
std::optional<mode_t> FinalMode(const QString& target, QFileDevice::Permissions permissions)
{
    if (permissions)
        return ModeOf(permissions);
    struct stat info {};
    if (::stat(QFile::encodeName(target).constData(), &info) == 0)
        return info.st_mode & 0777;
    return std::nullopt;
}

bool IsLeftoverName(const QString& entry, const QString& fileName)
{
    const QString prefix = QFile::decodeName(TempPrefix(fileName));
    return entry.startsWith(prefix) && IsRandomPart(QStringView(entry).mid(prefix.size()));
}

// Removes a leftover unless a living writer holds it.
void RemoveIfAbandoned(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && SameFile(fd, path))
        ::unlink(path.constData());
    ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         QFileDevice::Permissions permissions)
{
    // Rewriting a file with what it holds would only cost a sync.
    if (AlreadyHolds(path, bytes, permissions))
        return true;
    const QString target = ReplacedFile(path);
    const std::optional<mode_t> mode = FinalMode(target, permissions);
    auto fail = [&](const QString& what) {
        if (error)
            *error = what.arg(QDir::toNativeSeparators(path), SystemErrorText(errno));
        return false;
    };
    TempFile temp;
    // A new file that holds no secret gets the default mode at once; any other is made
    // owner-only and given its mode once it is written.
    if (!temp.Create(target, mode ? 0600 : 0666))
        return fail(QStringLiteral("Cannot create a temporary file to replace %1: %2"));
    if (!WriteAllBytes(temp.fd(), bytes.constData(), bytes.size()) || (mode && ::fchmod(temp.fd(), *mode) != 0) ||
        ::fsync(temp.fd()) != 0 || !temp.Close())
        return fail(QStringLiteral("Cannot write %1: %2"));
    if (::rename(temp.path().constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("Cannot replace %1: %2"));
    temp.Release();
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

void RemoveAtomicWriteLeftovers(const QString& folder, const QStringList& fileNames)
{
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QString entry = entries.fileName();
        if (std::any_of(fileNames.begin(), fileNames.end(),
                        [&entry](const QString& name) { return IsLeftoverName(entry, name); }))
            RemoveIfAbandoned(QFile::encodeName(entries.filePath()));
    }
}

}  // namespace kiv
