#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <unordered_map>

namespace kiv {

// What the index says of a message, as it goes into the "Status:" and "X-Mark:" lines when
// the mailbox is compressed.
struct IndexedState {
    QByteArray statusLine;  // "Status: " and the status letters, without a line end
    QByteArray mark;        // the marking number
};

// The states of the index file, by message number; an unreadable index gives none.
std::unordered_map<int, IndexedState> ReadIndexedStates(const QString& idxPath);

// True when some "Status:" line of the header block holds the letter D.
bool IsMarkedDeleted(QByteArrayView header);

// The header block of a kept message with its status and marking brought in line with the
// index (`indexed`, when the index lists the message). An "X" (read in encrypted form) in
// the status becomes "R"; the header of a message we encrypted keeps "Status: X". Missing
// lines are added when the block ends with a blank line.
QByteArray RewriteKeptHeader(QByteArrayView header, bool hasBlankLine, const IndexedState* indexed);

}  // namespace kiv
