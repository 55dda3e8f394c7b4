#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

class TmsASMTPClient;
class TmsMessage;

// Who a message goes to on the wire: the sender's address, and every recipient of To, then
// Cc, then Bcc. Bcc addresses travel only here, never in the message text.
struct SmtpEnvelope {
    QString sender;
    QStringList recipients;
};

SmtpEnvelope EnvelopeOf(const TmsMessage& message);

// Encodes the message into a temporary file and sends it in the client's open session.
void SendMessage(TmsASMTPClient& client, TmsMessage& message);

// Logs in, sends the message and says goodbye; QUIT is sent also after a refusal.
void SendMailMessage(TmsASMTPClient& client, TmsMessage& message);

}  // namespace kiv
