/*
 * Builds base64 credential strings for SASL: PLAIN's NUL-separated pair, and the single values
 * that AUTH LOGIN sends.
 */
#include "net/sasl.h"

namespace kiv {

QByteArray SaslPlainResponse(const QString& userName, const QString& password) {
    QByteArray raw;
    raw.append('\0').append(userName.toUtf8()).append('\0').append(password.toUtf8());
    return raw.toBase64();
}

QByteArray Base64Text(const QString& text) {
    return text.toUtf8().toBase64();
}

}  // namespace kiv
