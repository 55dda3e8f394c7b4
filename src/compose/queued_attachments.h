#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// The files the composer has put into attachment lines of messages it queued or drafted,
// kept in one text file of the data root. The queued send attaches a file outside the
// attachment folder only when it is listed here (the recordedByComposer question of
// AttachmentPolicy), so that a forged attachment line cannot send out any other file.
// The list's file in the data root.
QString QueuedAttachmentsFile(const QString& dataRoot);

class QueuedAttachments {
public:
    static constexpr const char* kFileName = "queued-attachments.txt";

    explicit QueuedAttachments(QString file) : file_(std::move(file)) {}

    // Adds paths; files that no longer exist leave the list. False when it cannot be written.
    bool Record(const QStringList& paths, QString* error = nullptr) const;
    bool Contains(const QString& path) const;

private:
    QStringList Paths() const;

    QString file_;
};

}  // namespace kiv
