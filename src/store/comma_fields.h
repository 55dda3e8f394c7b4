#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <span>

namespace kiv {

// One value of a comma text line as it stands in the bytes: quoted values still hold
// their doubled quotes and no outer quotes.
struct CommaField {
    QByteArrayView raw;
    bool quoted = false;
    bool doubledQuotes = false;  // raw holds a doubled quote, which stands for one

    // The value itself, inner quotes undoubled.
    QByteArray Value() const;
    void AppendValueTo(QByteArray& out) const;
    // Writes the value at `out`, which has room for raw.size() bytes (a value is never
    // longer); gives the end of what was written.
    char* CopyValueTo(char* out) const;
};

// Finds the values of one comma text line in its UTF-8 or single-byte bytes without
// decoding them, by the rules of FromCommaText: values are separated by a comma and by
// blanks (codes 1 to 32) around it or instead of it; a value in double quotes keeps
// blanks and commas, and a doubled quote inside stands for one quote; an unclosed quote
// runs to the end of the line. A NUL byte counts as a blank. Fills at most `fields.size()`
// values and returns how many were filled; the line may hold more.
qsizetype ScanCommaFields(QByteArrayView line, std::span<CommaField> fields);

}  // namespace kiv
