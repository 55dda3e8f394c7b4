#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace kiv {

// Transfer codecs of the message library. They work on bytes, one line or one whole part
// at a time, and never touch dots at line starts (that belongs to the transports).
// Malformed input raises ECodecError with the text the user sees.

// Base64 (RFC 2045 alphabet, "=" padding).
QByteArray DecodeBase64Line(QByteArrayView line);
// A whole base64 block of any number of lines; each line is read as DecodeBase64Line does.
QByteArray DecodeBase64(QByteArrayView text);
// The same into a buffer of at least Base64DecodedBound(text.size()) bytes; returns the
// number of bytes written. For callers that decode large data in reused buffers.
qsizetype DecodeBase64To(QByteArrayView text, char* out);
constexpr qsizetype Base64DecodedBound(qsizetype textSize)
{
    return textSize / 4 * 3 + 3;
}
QByteArray EncodeBase64Line(QByteArrayView bytes);
// Lines of 76 characters (57 bytes each), every line followed by CR LF. Data whose length
// is a multiple of 57 ends with an empty line, as the encoder has always written it.
QByteArray EncodeBase64Lines(QByteArrayView bytes);

// Quoted-printable.
// Cuts the bytes into paragraphs at line breaks (CR LF, or a lone CR or LF) and each
// paragraph into lines of at most 65 encoded characters with soft breaks; appends every
// line, followed by CR LF, to `out`.
void AppendQuotedPrintable(QByteArrayView bytes, QByteArray& out);
// One paragraph (text without line breaks) the same way.
void AppendQuotedPrintableParagraph(QByteArrayView paragraph, QByteArray& out);
// Decodes a block of text split into lines at CR LF, LF or CR: a line ending in "=" continues
// in the next one, any other line ends with CR LF (except one whose last byte is Ctrl-Z).
QByteArray DecodeQuotedPrintable(QByteArrayView text);
// The "Q" text of an encoded header word: "_" is a blank, escapes are bytes, nothing else.
QByteArray DecodeQEncodedWord(QByteArrayView text);
// One line; the first line of the result, without its line end.
QByteArray DecodeQPLine(QByteArrayView line);

// Uuencode.
bool IsUUBeginLine(QByteArrayView line);
QByteArray UUFileName(QByteArrayView beginLine);
QByteArray UUDecodeLine(QByteArrayView line);
QByteArray UUEncodeLine(QByteArrayView bytes);  // 1 to 45 bytes
// True for the lines that end a uuencoded block: a single backquote or "end".
bool IsUUEndLine(QByteArrayView line);

}  // namespace kiv
