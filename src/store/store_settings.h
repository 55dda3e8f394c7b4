#pragma once

#include <QString>
#include <array>

namespace kiv {

// The program settings the mail store works with; the settings module fills it in.
struct StoreSettings {
    QString mailFolder;                  // absolute folder of the mailboxes
    int dateFormat = 1;                  // `DateFormat`: order of day, month and year
    bool addToTop = false;               // `AddToTop`: newest message first in the list
    std::array<QString, 3> userColumns;  // `UserCol1` to `UserCol3`: header names
    bool openLast = true;                // `OpenLast`: show the selected message on opening
    bool queryDelAttach = true;          // `QueryDelAttach`: offer to delete attachment files
    bool fastReading = false;            // clear the message pane after deleting
    QString attachmentFolder;            // only files in here are offered for deletion
    QString mailerName;                  // written into X-Encrypted-By
};

}  // namespace kiv
