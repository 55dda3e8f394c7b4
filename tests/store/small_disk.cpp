/*
 * Gives a test a real, small file system: a tmpfs of the given size is mounted on a temporary
 * directory and detached when the object is destroyed. FillLeaving then uses up space until a
 * chosen amount is free, and MakeReadOnly remounts it read-only, so full-disk and read-only
 * failures come from the kernel.
 */
#include "small_disk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace kiv::test {

SmallDisk::SmallDisk(qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    // The tmpfs root gets mode 0700; a failed mount leaves mounted_ false and keeps the error text
    // in why_.
    mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    if (!mounted_)
        why_ = QStringLiteral("cannot mount a small tmpfs (%1); needs root").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

bool SmallDisk::FillLeaving(qint64 freeBytes)
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(dir_.path()).constData(), &disk) != 0)
        return false;
    // Free space is available blocks times fragment size: with 1,048,576 free and 4096 to leave,
    // the filler gets 1,044,480 bytes; zero or less writes nothing.
    const qint64 fill = static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize) - freeBytes;
    QFile filler(dir_.filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return fill <= 0 || (filler.write(QByteArray(fill, 'f')) == fill && filler.flush());
}

bool SmallDisk::MakeReadOnly()
{
    return ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace kiv::test
