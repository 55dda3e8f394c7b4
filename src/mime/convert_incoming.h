#pragma once

#include "mime/attachment_files.h"
#include "mime/message.h"

namespace kiv {

// The attachment folder: "AttachPath" (relative to the program folder) when that directory
// exists, else the program folder.
QString AttachFolderFor(const QString& attachPath, const QString& programFolder);

struct ConvertOutcome {
    bool risky = false;       // a file written has an extension on the risky list
    bool converted = false;   // at least one "Attachment Converted:" line was added
    QStringList riskyFiles;   // the files written whose names count as risky
    QStringList files;        // every file written
};

// Turns a decoded incoming message into its stored form: attachments become files in the
// attachment folder and "Attachment Converted:" lines, text parts join the body, an HTML
// alternative replaces the plain text, embedded messages are unpacked; copies of the
// program's private headers that came with the mail are removed and "X-Account:" and
// "Status: U" added; a missing date is supplied. At most 1000 files are written one by one;
// the parts beyond go into one more file, with a note in the body. The risky check looks at the
// names of the files as written; an empty risky list counts every attachment as risky.
// Raises MimeError when an attachment file cannot be written; the files this conversion
// created are then removed again and the message is left as it was.
ConvertOutcome ConvertIncoming(TmsMessage& message, const QString& account, const QString& riskyList,
                               const AttachmentSettings& settings);

// Appends a "Date:" header taken from the last "Received:" header, or the current time.
void AddDateHeader(TmsMessage& message);

// The line that names a saved attachment file in a stored message.
QString AttachmentConvertedLine(const QString& path);

}  // namespace kiv
