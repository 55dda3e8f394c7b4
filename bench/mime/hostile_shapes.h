#pragma once

#include <QString>
#include <QStringList>

namespace kiv::bench {

// The names of the message shapes that hostile or careless senders produce.
QStringList HostileShapeNames();

// Writes one message of about `megabytes` in the named shape:
//   empty-lines      a plain text of nothing but empty lines
//   tiny-parts       a multipart of one-line text parts, 36 bytes each
//   same-name-parts  a multipart of one-byte files that all have the same name
//   folded-header    a header of one field folded over short continuation lines
//   long-line        a plain text of one single line
// False for an unknown shape or a file that cannot be written.
bool GenerateHostileShape(const QString& shape, const QString& path, qint64 megabytes);

}  // namespace kiv::bench
