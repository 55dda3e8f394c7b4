/*
 * Finds a MIME part's transfer encoding from its header and decodes the body to match.
 * DecodeTransfer sends Base64, quoted-printable and UU bodies to their decoders. A body with no
 * recognized encoding only has its line ends rewritten to CR LF.
 */
#include "mime/transfer_encoding.h"

#include "mime/charset.h"
#include "mime/codecs.h"
#include "mime/line_reader.h"

#include "common/text_file.h"

namespace kiv {

TransferEncoding TransferEncodingOf(const TmsHeaders& partHeaders)
{
    // The value is trimmed and lowercased first, so " Base64 " matches. Any value starting with
    // "x-uue" counts as UU, and anything unrecognized gives None.
    const QString e = GetHeader(partHeaders, QStringLiteral("Content-Transfer-Encoding")).trimmed().toLower();
    if (e == QStringLiteral("base64"))
        return TransferEncoding::Base64;
    if (e.startsWith(QStringLiteral("x-uue")))
        return TransferEncoding::UUencode;
    if (e == QStringLiteral("quoted-printable"))
        return TransferEncoding::QuotedPrintable;
    return TransferEncoding::None;
}

namespace {

// Decodes each line on its own, skipping empty lines and the begin and end marker lines, and joins
// the results.
QByteArray DecodeUUBody(QByteArrayView body)
{
    QByteArray out;
    LineReader reader(body);
    QByteArrayView line;
    while (reader.Next(line)) {
        if (line.isEmpty() || IsUUBeginLine(line) || IsUUEndLine(line))
            continue;
        out += UUDecodeLine(line);
    }
    return out;
}

}  // namespace

QByteArray DecodeTransfer(QByteArrayView body, TransferEncoding encoding)
{
    switch (encoding) {
    case TransferEncoding::Base64:
        return DecodeBase64(body);
    case TransferEncoding::UUencode:
        return DecodeUUBody(body);
    case TransferEncoding::QuotedPrintable:
        return DecodeQuotedPrintable(body);
    case TransferEncoding::None:
        break;
    }
    // With no encoding, the body comes back with its line ends normalized.
    return NormalizeLineEnds(body);
}

QByteArray NormalizeLineEnds(QByteArrayView text)
{
    QByteArray out;
    // The extra reserve leaves room for the CR bytes added where lines ended with a bare LF or CR.
    out.reserve(text.size() + text.size() / 32 + 2);
    LineReader reader(text);
    QByteArrayView line;
    while (reader.Next(line)) {
        out += line;
        out += "\r\n";
    }
    return out;
}

QString HeaderLineText(QByteArrayView line)
{
    // Pure ASCII is read directly as Latin-1; every other line goes through DecodeLegacyText.
    if (IsAscii(line))
        return QString::fromLatin1(line);
    return DecodeLegacyText(line.toByteArray());
}

}  // namespace kiv
