/*
 * Creates and checks libsodium password-hash strings, and falls back to unscrambling values that
 * are not such strings so that callers can tell they need migrating. Every entry point that uses
 * libsodium calls EnsureSodium first.
 */
#include "crypt/password_verifier.h"

#include <sodium.h>

#include <stdexcept>

namespace kiv {
namespace {

void EnsureSodium()
{
    // sodium_init returns 1 when libsodium is already initialised, so only a negative result is a
    // failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

QString MakePasswordVerifier(const QString& password)
{
    // An empty password is stored as an empty value, which CheckPassword matches only against an
    // empty typed password.
    if (password.isEmpty())
        return QString();
    EnsureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The hash string is NUL-terminated ASCII, so Latin-1 keeps it unchanged, and toLatin1 in
    // CheckPassword gives back the same bytes.
    return QString::fromLatin1(out);
}

bool IsPasswordVerifier(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

PasswordCheck CheckPassword(const QString& stored, const QString& typed, PasswordKind legacyKind)
{
    if (stored.isEmpty())
        return {typed.isEmpty(), false};
    if (!IsPasswordVerifier(stored)) {
        // A damaged legacy value unscrambles to nothing; it must not let an empty password in.
        const QString legacy = UnscramblePassword(stored, legacyKind);
        return {!legacy.isEmpty() && legacy == typed, true};
    }
    EnsureSodium();
    const QByteArray verifier = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    const bool ok = crypto_pwhash_str_verify(verifier.constData(), bytes.constData(),
                                             static_cast<unsigned long long>(bytes.size())) == 0;
    return {ok, false};
}

}  // namespace kiv
