#pragma once

#include <QTemporaryFile>

namespace kiv {

// A temporary file ("ms" prefix, in the system's temporary folder) opened for reading and
// writing, deleted when the stream is destroyed. Construction throws EmsError when the file
// cannot be created.
class TmsTempFileStream : public QTemporaryFile {
public:
    TmsTempFileStream();
};

}  // namespace kiv
