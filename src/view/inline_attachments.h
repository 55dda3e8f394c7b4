#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

struct InlineInput {
    QStringList paths;    // as the "Attachment Converted:" lines name them
    QString attachFolder; // files are read from here only
    QString token;
    qint64 fileLimit = 0; // bytes of a text, page or card read at most
};

// What goes below the text for attached files, by extension: address cards (".vcf") with
// an offer to add them to the address book, pictures (".gif", ".jpg", ".jpeg", ".bmp"),
// texts (".txt", ".text") escaped, and pages (".htm", ".html") made safe; a notice with the
// path for each of them that is missing.
QString InlineAttachments(const InlineInput& input);

}  // namespace kiv
