#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kiv {

class ScriptEngine;

// A stored message made ready for reading: leading empty lines go (one line always stays),
// separator lines go from the header block, and any other line starting with "From " gets
// ">" in front.
QByteArray PrepMessage(const QByteArray& stored);

// Runs the script on each of the rows of the open mailbox, in order, each as "%message".
// Changes to the messages are not written back; a message the script marks deleted is
// added to the mailbox's deletion list and leaves the list, also when a later message ends
// the run with a syntax error. Nothing happens when a run is going on, when the engine has
// no store or its list is empty, or when the script does not exist.
void RunOnSelectedMessages(ScriptEngine& engine, const QString& name, const QList<int>& rows);

}  // namespace kiv
