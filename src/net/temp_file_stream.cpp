/*
 * Creates and opens a uniquely named temporary file in the system's temporary folder, removed
 * automatically, and turns any failure into EmsError.
 */
#include "net/temp_file_stream.h"

#include <QDir>

#include "net/errors.h"

namespace kiv {

TmsTempFileStream::TmsTempFileStream()
    : QTemporaryFile(QDir::tempPath() + QStringLiteral("/msXXXXXX.tmp")) {
    setAutoRemove(true);
    if (!open()) {
        throw EmsError(QStringLiteral("Cannot create a temporary file in %1: %2")
                           .arg(QDir::toNativeSeparators(QDir::tempPath()), errorString()));
    }
}

}  // namespace kiv
