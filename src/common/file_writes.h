#pragma once

#include <QString>
#include <QtGlobal>

namespace kiv {

// Every write of the program's files goes through here, so that a full disk or a failing
// device is seen at the write that meets it, and so that tests can make writes fail where
// no small file system can be mounted.

// Writes as much of `data` as the file takes in one call, going on after interruptions.
// Returns the bytes written, or -1 with errno set.
qint64 WriteSome(int fd, const char* data, qint64 size);

// Writes every byte; false with errno set when the file system refuses some of them.
bool WriteAllBytes(int fd, const char* data, qint64 size);

// Makes a rename or a new file in `folder` durable. File systems that cannot sync a
// folder keep the rename all the same, so a failure here is not reported.
void SyncFolder(const QString& folder);

// Waits until what was written to the file is on the device. It opens the file read-only,
// so any thread may call it for a file another one writes. False with *error set when the
// device refused, or the file cannot be opened.
bool FlushFileData(const QString& path, QString* error = nullptr);

// Starts writing the file's data to the device and returns at once, where the system can
// (Linux); elsewhere, and on any failure, it does nothing. Flushing many files after this
// lets their file-system journal entries go out together instead of one commit a file.
void StartFileWriteback(const QString& path);

// The system's text for an error number.
QString SystemErrorText(int error);

// True while a test has armed a write failure: copies inside the kernel, which would pass
// it by, are then not used.
bool WriteFailureArmed();

// Test seam: after `bytesLeft` more bytes have been written through WriteSome, every
// further write fails with `error` (ENOSPC: the disk is full). Disarmed when it goes out
// of scope.
class InjectedWriteFailure {
public:
    explicit InjectedWriteFailure(qint64 bytesLeft, int error);
    ~InjectedWriteFailure();
    InjectedWriteFailure(const InjectedWriteFailure&) = delete;
    InjectedWriteFailure& operator=(const InjectedWriteFailure&) = delete;
};

}  // namespace kiv
