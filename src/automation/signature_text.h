#pragma once

#include <QString>
#include <optional>

class QRandomGenerator;

namespace kiv {

struct ScriptEnvironment;

// The signature an account names ("Sig" in accounts.ini), read from the signature folder
// with its placeholders filled in for that account as signatures are; nothing when there is
// no such file.
std::optional<QString> SignatureText(const ScriptEnvironment& environment, const QString& account,
                                     QRandomGenerator& random);

}  // namespace kiv
