#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace kiv {

// The numbered name each file name reached last, by folder and cleaned name. Kept across
// writers, it lets the next message's "image.png" start where the last one stopped instead
// of trying every name taken before it.
using AttachmentNameMemory = QHash<QString, QString>;

// How attachment files are written into the attachment folder.
struct AttachmentSettings {
    QString folder;                // the attachment folder, an existing directory
    bool overwriteAttach = false;  // "OverwriteAttach"
    QString overwriteExt;          // "OverwriteExt": extensions that may be replaced
    // Shared by the writers of one owner (a check runner); each writer keeps its own without.
    std::shared_ptr<AttachmentNameMemory> usedNames = nullptr;
};

// "photo" gives "photo1", "photo1" gives "photo2", "photo9" gives "photo10". Only the last
// 18 digits are read as the number, so a long run of digits still counts on.
QString NextFreeName(const QString& base);

// Deletes \ / : * ? " < > | from a name.
QString RemoveInvalidChars(const QString& name);

// A file name that is safe to create in the folder: the last element of any path, without
// the characters above or control characters, "att" when nothing usable is left, and at
// most 255 bytes of UTF-8, shortened in front of its extension.
QString CleanAttachmentName(const QString& fileName);

// Whether a file of this name may replace one already in the folder.
bool OverwriteAllowed(const QString& fileName, const AttachmentSettings& settings);

// Writes the attachment files of one conversion. Each file gets a free name in the folder
// (the cleaned name, then numbered, shortened so the number and the extension fit in 255
// bytes) or replaces a regular file of that name where overwriting is allowed. Files are
// created exclusively with mode 0600, never through a symbolic link. The numbering of each
// name goes on where the previous file of that name stopped (in this writer, or in any
// writer sharing the settings' name memory), so many files of one name cost one try each.
// Every file created is removed again when the writer ends without Keep(), so a conversion
// that fails leaves nothing behind; a file replaced in place stays.
class AttachmentWriter {
public:
    explicit AttachmentWriter(const AttachmentSettings& settings);
    ~AttachmentWriter();
    AttachmentWriter(const AttachmentWriter&) = delete;
    AttachmentWriter& operator=(const AttachmentWriter&) = delete;

    // Returns the full path written. Raises MimeError when writing fails.
    QString Save(const QString& fileName, const QByteArray& data);
    // The number of files saved so far.
    qsizetype Count() const { return saved_; }
    // The conversion succeeded: its files stay.
    void Keep() { created_.clear(); }

private:
    QString SaveOver(const QString& path, const QByteArray& data);

    const AttachmentSettings settings_;
    const QString folder_;
    std::shared_ptr<AttachmentNameMemory> lastTried_;  // folder/cleaned name -> base saved last
    QStringList created_;
    qsizetype saved_ = 0;
};

}  // namespace kiv
