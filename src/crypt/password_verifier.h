#pragma once

#include "crypt/password_scramble.h"

#include <QString>

namespace kiv {

// Passwords that are only ever compared (the privacy password, mailbox passwords) are
// stored as salted Argon2id verifiers, never in a reversible form.
QString MakePasswordVerifier(const QString& password);

bool IsPasswordVerifier(const QString& stored);

struct PasswordCheck {
    bool matches = false;
    bool needsMigration = false;  // the stored value was a legacy scrambled password
};

// Compares a typed password with a stored value: a verifier, or a legacy scrambled value of
// the given kind, which the caller should then replace by a verifier. An empty stored value
// matches only an empty password.
PasswordCheck CheckPassword(const QString& stored, const QString& typed, PasswordKind legacyKind);

}  // namespace kiv
