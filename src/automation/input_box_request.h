#pragma once

#include "automation/script_run.h"

namespace kiv {

// What the input window shows: the prompt without its list marker, the entries of the list
// the marker asked for, the text in the box and the entry selected at first (-1: none).
struct InputBoxRequest {
    QString prompt;
    QStringList entries;
    QString text;
    int selected = -1;
};

// The header names a "%headers%" list offers.
QStringList HeaderNames();

// Reads the list markers of a prompt ("%mailboxes%", "%bool%", "%accounts%", "%headers%",
// "%var%": the pieces of the default between "|"); each one's first occurrence is removed
// and the last of them in that order picks the list.
InputBoxRequest PrepareInputBox(const QString& prompt, const QString& defaultText, const ScriptEnvironment& environment);

}  // namespace kiv
