#pragma once

#include <QIODevice>
#include <QStringList>
#include <functional>

#include "net/client_socket.h"

namespace kiv {

// What a server announced in its EHLO reply.
struct SmtpCapabilities {
    bool extended = false;        // the server answered EHLO
    QStringList authMechanisms;   // upper case
    bool startTls = false;
    qint64 sizeLimit = -1;        // -1: no SIZE; 0: SIZE without a limit
    bool eightBitMime = false;
    bool smtpUtf8 = false;

    // Lines of a 250 reply to EHLO, the greeting line first.
    static SmtpCapabilities FromEhloReply(const QStringList& lines);
};

// The client side of SMTP. Login connects (TLS on connect, or STARTTLS when asked), greets
// with EHLO (HELO when the server does not know EHLO) and authenticates when a user name is
// set (AUTH PLAIN when offered, otherwise AUTH LOGIN). Send transmits one message, given as
// its RFC 5322 bytes, to the envelope sender and recipients; the client dot-stuffs it.
class TmsASMTPClient : public TmsClientSocket {
public:
    TmsASMTPClient();

    void SetUsername(const QString& name) { username_ = name; }
    const QString& Username() const { return username_; }
    void SetPassword(const QString& password) { password_ = password; }
    void SetHeloName(const QString& name) { heloName_ = name; }

    std::function<void()> OnSending;
    std::function<void()> OnSent;
    // Called for a refused recipient; setting proceed goes on with the others.
    std::function<void(const QString& address, const QString& serverReply, bool& proceed)> OnAddressRejected;

    int RejectedCount() const { return rejectedCount_; }
    const SmtpCapabilities& Capabilities() const { return capabilities_; }

    void Login();
    // Raises EmsServerError with the server's line when a step is refused, also when no
    // recipient was accepted; the transaction is then reset so that the session can go on.
    void Send(QIODevice& message, const QString& sender, const QStringList& recipients);
    void Quit();
    // Login, Send and Quit; after a refusal QUIT is still sent before the error is passed on.
    void SendMail(QIODevice& message, const QString& sender, const QStringList& recipients);

protected:
    int ParseReplyCode(const QString& line) const override;
    Security SecurityForPort(int port) const override;

private:
    int Command(const QString& text, QStringList* lines = nullptr);
    void Require(int code, std::initializer_list<int> accepted);
    void Greet();
    void Authenticate();
    QString MailFromCommand(const QIODevice& message, const QString& sender, const QStringList& recipients) const;
    void AddRecipients(const QStringList& recipients);
    void Transmit(QIODevice& message, const QString& sender, const QStringList& recipients);

    QString username_;
    QString password_;
    QString heloName_;
    int rejectedCount_ = 0;
    SmtpCapabilities capabilities_;
};

}  // namespace kiv
