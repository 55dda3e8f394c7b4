/*
 * Turns a TmsMessage into an SMTP envelope and an encoded stream held in a temporary file. Both
 * are handed to the client, either inside an open session or for a full login, send and quit run.
 */
#include "net/smtp_message.h"

#include "mime/message.h"
#include "net/smtp_client.h"
#include "net/temp_file_stream.h"

namespace kiv {
namespace {

void AppendAddresses(QStringList& out, const TmsAddressList& list)
{
    for (const TmsMailAddress& address : list)
        out.append(address.Address);
}

// The encoded message in a temporary file, read from its start; the file goes with the stream.
std::unique_ptr<TmsTempFileStream> Encode(TmsMessage& message)
{
    auto stream = std::make_unique<TmsTempFileStream>();
    message.SaveToStream(*stream);
    // Rewound after saving so that the client reads the message from its first byte.
    stream->seek(0);
    return stream;
}

}  // namespace

SmtpEnvelope EnvelopeOf(const TmsMessage& message)
{
    SmtpEnvelope envelope{message.Sender.Address, {}};
    AppendAddresses(envelope.recipients, message.Recipients);
    AppendAddresses(envelope.recipients, message.CC);
    AppendAddresses(envelope.recipients, message.BCC);
    return envelope;
}

void SendMessage(TmsASMTPClient& client, TmsMessage& message)
{
    const SmtpEnvelope envelope = EnvelopeOf(message);
    // The stream lives until the end of the call, so the temporary file outlasts the send.
    const auto stream = Encode(message);
    client.Send(*stream, envelope.sender, envelope.recipients);
}

void SendMailMessage(TmsASMTPClient& client, TmsMessage& message)
{
    const SmtpEnvelope envelope = EnvelopeOf(message);
    const auto stream = Encode(message);
    client.SendMail(*stream, envelope.sender, envelope.recipients);
}

}  // namespace kiv
