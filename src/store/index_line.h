#pragma once

#include "store/index_item.h"
#include "store/text_arena.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kiv {

// One index line, comma text of 17 fields.
QString IndexItemToString(const IndexItem& item);

// Reads index lines into entries. The fields are found by a byte scan and the numbers and
// flags read straight from the bytes; only unusual fields (non-ASCII lines, quoted numbers,
// overlong or control-character texts) take the slower way through QString, with the same
// result.
class IndexLineReader {
public:
    // With `dates`, lines whose non-empty date does not read in that format are flagged.
    explicit IndexLineReader(const DateTimeText* dates = nullptr) : dates_(dates) {}

    // Reads one line (without its line end). `dateReadable` turns false as described above.
    IndexItem Read(QByteArrayView line, bool* dateReadable);

private:
    IndexItem ReadDecoded(QByteArrayView utf8, bool printable, bool* dateReadable);

    const DateTimeText* dates_;
    QByteArray block_;  // texts of the entry being read, reused from line to line
    TextArena arena_{qsizetype{2} << 20};  // where the texts of the entries read are kept
};

}  // namespace kiv
