#pragma once

#include "common/atomic_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace kiv {

// Text files of the program are UTF-8 with CR LF line ends. Older files may hold bytes
// that are not valid UTF-8; those are read as Windows-1252 so that nothing is lost.
QString DecodeLegacyText(const QByteArray& bytes);

// Splits text into lines at CR LF, LF or a lone CR. A final line end adds no empty line.
QStringList SplitLines(const QString& text);

// The one rule for the line that ends a header block: no byte above a blank. The mailbox
// scanner, the decoder and the stored form all end a header block at such a line, so a
// line of control characters cannot end it for one reader and not for another.
inline bool IsHeaderEndLine(QByteArrayView line)
{
    for (const char c : line) {
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    }
    return true;
}

// Joins lines with CR LF and ends the last one with CR LF too.
QByteArray JoinLinesCrLf(const QStringList& lines);

struct TextFileRead {
    bool exists = false;
    QString text;
};

// Reads a whole text file; a missing file gives exists == false and empty text.
TextFileRead ReadTextFile(const QString& path);

// Writes lines as UTF-8 with CR LF, atomically.
bool WriteTextFile(const QString& path, const QStringList& lines, QString* error = nullptr,
                   QFileDevice::Permissions permissions = {});

}  // namespace kiv
