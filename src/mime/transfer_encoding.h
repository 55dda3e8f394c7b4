#pragma once

#include "mime/header_routines.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kiv {

enum class TransferEncoding { None, Base64, QuotedPrintable, UUencode };

// The transfer encoding a part's "Content-Transfer-Encoding" header names.
TransferEncoding TransferEncodingOf(const TmsHeaders& partHeaders);

// Decodes a part's body; raises ECodecError for input the codec cannot read.
QByteArray DecodeTransfer(QByteArrayView body, TransferEncoding encoding);

// Text with every line ended by CR LF (lines split at CR LF, LF or CR).
QByteArray NormalizeLineEnds(QByteArrayView text);

// A raw header line as text: UTF-8 when valid, else Windows-1252.
QString HeaderLineText(QByteArrayView line);

}  // namespace kiv
