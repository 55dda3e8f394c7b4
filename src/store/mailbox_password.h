#pragma once

#include <QString>

namespace kiv {

// Password protection of a mailbox, kept in [State] of its ".dat": `Protected` and `Pass`.
// The password is only ever compared, so `Pass` holds a salted verifier; a legacy scrambled
// value is still accepted and replaced by a verifier on the first right answer.

bool IsMailboxProtected(const QString& datPath);

// Compares a typed password with the stored one.
bool CheckMailboxPassword(const QString& datPath, const QString& typed);

// Turns protection on with a new password, or off when `password` is empty.
bool SetMailboxPassword(const QString& datPath, const QString& password);

}  // namespace kiv
