#pragma once

#include <QByteArray>
#include <QString>

namespace kiv {

// The SASL PLAIN response: base64 of NUL, user name, NUL, password (both UTF-8).
QByteArray SaslPlainResponse(const QString& userName, const QString& password);

// Base64 of a text's UTF-8 bytes, on one line (AUTH LOGIN).
QByteArray Base64Text(const QString& text);

}  // namespace kiv
