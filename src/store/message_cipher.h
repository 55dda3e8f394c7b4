#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kiv {

// Where message encryption plugs in. Gives the encrypted form of a stored message text,
// or nothing with a reason.
class MessageCipher {
public:
    virtual ~MessageCipher() = default;
    virtual std::optional<QByteArray> Encrypt(const QByteArray& storedText, const QString& account,
                                              bool useAccountPassword, QString* error) = 0;
};

}  // namespace kiv
