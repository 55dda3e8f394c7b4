#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace kiv {

// What the message library asks of its surroundings. Tests put fixed answers here so that
// file types, dates and boundaries come out the same on every run.
struct MimeContext {
    // The MIME type registered for a file name's extension; empty when none is known.
    std::function<QString(const QString& fileName)> contentTypeByExt;
    // The current local date-time, with its offset from UTC.
    std::function<QDateTime()> now;
    // A random number, for multipart boundaries.
    std::function<quint32()> random;
};

// The system's answers: the shared MIME database, the clock and a random generator.
const MimeContext& SystemMimeContext();

}  // namespace kiv
