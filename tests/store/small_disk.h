#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kiv::test {

// A small tmpfs mounted for one test, so that a full disk is a real one. Mounting needs
// root (CI runs as root); where it is not possible, mounted() is false and why() says why.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& why() const { return why_; }
    QString path() const { return dir_.path(); }

    // Fills the disk with a file of its own until only `freeBytes` are left (in whole pages).
    bool FillLeaving(qint64 freeBytes);
    // Mounts the disk again read-only.
    bool MakeReadOnly();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

}  // namespace kiv::test
