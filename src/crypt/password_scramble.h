#pragma once

#include <QString>
#include <cstdint>

namespace kiv {

// The kinds of stored password. Each is scrambled from its own starting key, so a value
// copied from one kind of field does not read back as a password of another kind.
enum class PasswordKind { Pop, Encrypt, Privacy, DialUp, Mailbox };

// The reversible scrambling of stored passwords: byte by byte with a 16-bit running key,
// written as lower-case hexadecimal and cut to 255 characters. This is obfuscation of the
// stored form, not protection; passwords that are only compared are stored as verifiers.
QString ScramblePassword(const QString& password, PasswordKind kind);

// Gives the password back; text with a pair that is not hexadecimal gives an empty result.
QString UnscramblePassword(const QString& stored, PasswordKind kind);

}  // namespace kiv
