#pragma once

#include <QString>

namespace kiv {

class TmsMessage;

// Gives a message that is about to be sent a "Date:" and a "Message-ID:" when it has none.
// The identifier is "<" + 128 random bits in hex + "@" + the domain of the sender's address,
// or this machine's name when that is no usable domain, + ">". Returns the Message-ID value.
QString EnsureDateAndMessageId(TmsMessage& message);

// The domain part of an identifier: `domain` when it is a plain dotted host name, else the
// machine's name, else "localhost".
QString MessageIdDomain(const QString& domain);

}  // namespace kiv
