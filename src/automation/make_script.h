#pragma once

#include <QString>

namespace kiv {

// What a message of the list is to be junked by from now on.
enum class JunkKind { Subject, Sender };

// Where the junk lists, the scripts and the settings file lie; folders end in a separator.
struct JunkFolders {
    QString mail;
    QString scripts;
    QString settingsFile;
};

// What MakeScript did.
struct MadeScript {
    bool empty = false;          // the text was empty: nothing was done
    bool scriptCreated = false;  // the junk script was missing and is written now
    QString error;               // a file that could not be written, named; the steps after it were left
};

// Junks messages like one of the list: the subject (JunkKind::Subject) goes into the mail
// folder's "junksubject.txt", the sender's bare address (JunkKind::Sender) into
// "junksender.txt", as one more line. The script that reads the list ("Junk Messages with
// Subject", "Junk Messages from Sender") is written from the built-in one when it is missing,
// and its name joins the scripts run on incoming mail when it is not among them yet. Line
// breaks and other control characters in `text` become blanks, so it stays one line.
MadeScript MakeScript(JunkKind kind, const QString& text, const JunkFolders& folders);

}  // namespace kiv
