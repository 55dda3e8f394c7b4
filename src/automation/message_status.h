#pragma once

#include <QString>

namespace kiv {

class TmsMessage;

// Drops every "d" and "D" and adds one "D".
void MarkDeleted(TmsMessage& message);
// Adds "X" unless the letters hold one; the message is then encrypted when it is stored.
void MarkForEncryption(TmsMessage& message);

}  // namespace kiv
