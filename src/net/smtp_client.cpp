/*
 * Drives an SMTP session over the shared client socket. Login expects the 220 greeting, greets,
 * may upgrade with STARTTLS and greet again, then authenticates when a user name is set. Send
 * checks the addresses. Transmit then runs MAIL FROM, one RCPT TO per recipient, DATA and the
 * dot-stuffed body, and resets with RSET when the server refuses a step before the body. Require
 * checks reply codes against the accepted list and raises with the last reply line.
 */
#include "net/smtp_client.h"

#include <QRegularExpression>
#include <algorithm>

#include "net/errors.h"
#include "net/sasl.h"

namespace kiv {

namespace {

constexpr int kSmtpPort = 25;
constexpr int kSmtpsPort = 465;
constexpr int kSubmissionPort = 587;

bool IsAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 127) {
            return false;
        }
    }
    return true;
}

void CheckAddress(const QString& address) {
    // Refuses angle brackets, control characters, space and DEL, because the address is placed
    // inside <...> on a command line.
    static const QRegularExpression bad(QStringLiteral("[<>\\x00-\\x20\\x7f]"));
    if (bad.match(address).hasMatch()) {
        throw EmsError(QStringLiteral("Invalid e-mail address: %1").arg(address));
    }
}

}  // namespace

SmtpCapabilities SmtpCapabilities::FromEhloReply(const QStringList& lines) {
    SmtpCapabilities caps;
    caps.extended = true;
    // Starts at 1 to skip the greeting line; mid(4) drops the "250-" or "250 " prefix of each
    // line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString text = lines[i].mid(4).toUpper();
        // "AUTH=PLAIN LOGIN" becomes "AUTH PLAIN LOGIN", so both forms fill authMechanisms.
        if (text.startsWith(QLatin1String("AUTH="))) {
            text[4] = QLatin1Char(' ');  // the form some older servers announce
        }
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString keyword = words.value(0);
        if (keyword == QLatin1String("AUTH")) {
            caps.authMechanisms = words.mid(1);
        } else if (keyword == QLatin1String("STARTTLS")) {
            caps.startTls = true;
        } else if (keyword == QLatin1String("SIZE")) {
            // SIZE with no number parses to 0, which the header defines as "no limit".
            caps.sizeLimit = words.value(1).toLongLong();
        } else if (keyword == QLatin1String("8BITMIME")) {
            caps.eightBitMime = true;
        } else if (keyword == QLatin1String("SMTPUTF8")) {
            caps.smtpUtf8 = true;
        }
    }
    return caps;
}

TmsASMTPClient::TmsASMTPClient() : TmsClientSocket(kSmtpPort) {}

int TmsASMTPClient::ParseReplyCode(const QString& line) const {
    bool ok = false;
    const int code = line.left(3).toInt(&ok);
    // A line without a leading three-digit code, such as "hello", gives -1, which no Require list
    // accepts.
    return ok && line.size() >= 3 && line[0].isDigit() ? code : -1;
}

Security TmsASMTPClient::SecurityForPort(int port) const {
    if (port == kSmtpsPort) {
        return Security::Tls;
    }
    return port == kSubmissionPort ? Security::StartTls : Security::None;
}

int TmsASMTPClient::Command(const QString& text, QStringList* lines) {
    WriteLine(text);
    return ReadMultiLineReply(lines);
}

void TmsASMTPClient::Require(int code, std::initializer_list<int> accepted) {
    if (std::find(accepted.begin(), accepted.end(), code) == accepted.end()) {
        throw EmsServerError(LastReply());
    }
}

void TmsASMTPClient::Greet() {
    const QString name = heloName_.isEmpty() ? LocalHostNameForGreeting() : heloName_;
    QStringList lines;
    // Any reply other than 250 to EHLO falls back to HELO, with the capabilities reset to their
    // defaults.
    if (Command(QStringLiteral("EHLO ") + name, &lines) == 250) {
        capabilities_ = SmtpCapabilities::FromEhloReply(lines);
        return;
    }
    capabilities_ = SmtpCapabilities();
    Require(Command(QStringLiteral("HELO ") + name), {250});
}

void TmsASMTPClient::Authenticate() {
    // PLAIN sends the credentials with the command itself. Otherwise AUTH LOGIN sends the user
    // name and the password in two steps, each answered by 334 and the last by 235.
    if (capabilities_.authMechanisms.contains(QLatin1String("PLAIN"))) {
        Require(Command(QStringLiteral("AUTH PLAIN ") + QString::fromLatin1(SaslPlainResponse(username_, password_))),
                {235});
        return;
    }
    Require(Command(QStringLiteral("AUTH LOGIN")), {334});
    Require(Command(QString::fromLatin1(Base64Text(username_))), {334});
    Require(Command(QString::fromLatin1(Base64Text(password_))), {235});
}

void TmsASMTPClient::Login() {
    Connect();
    Require(ReadMultiLineReply(), {220});
    Greet();
    if (EffectiveSecurity() == Security::StartTls) {
        // Input buffered before STARTTLS is dropped, and the greeting is repeated after the
        // handshake so that the capabilities come from the encrypted session.
        DiscardBufferedInput();
        Require(Command(QStringLiteral("STARTTLS")), {220});
        StartTlsHandshake();
        Greet();
    }
    if (!username_.isEmpty()) {
        Authenticate();
    }
}

QString TmsASMTPClient::MailFromCommand(const QIODevice& message, const QString& sender,
                                        const QStringList& recipients) const {
    QString command = QStringLiteral("MAIL FROM:<%1>").arg(sender);
    // SIZE is declared only for a device with a known size, which excludes sequential devices.
    if (capabilities_.sizeLimit >= 0 && !message.isSequential()) {
        command += QStringLiteral(" SIZE=%1").arg(message.size());
    }
    if (capabilities_.eightBitMime) {
        command += QStringLiteral(" BODY=8BITMIME");
    }
    // SMTPUTF8 is added only when the server supports it and the sender or a recipient contains a
    // non-ASCII character.
    if (capabilities_.smtpUtf8 && !IsAscii(sender + recipients.join(QString()))) {
        command += QStringLiteral(" SMTPUTF8");
    }
    return command;
}

void TmsASMTPClient::AddRecipients(const QStringList& recipients) {
    int accepted = 0;
    for (const QString& address : recipients) {
        const int code = Command(QStringLiteral("RCPT TO:<%1>").arg(address));
        if (code == 250 || code == 251) {
            ++accepted;
            continue;
        }
        // A refusal raises unless OnAddressRejected sets proceed. Even when every refusal is let
        // through, zero accepted recipients raise with the last reply.
        ++rejectedCount_;
        bool proceed = false;
        if (OnAddressRejected) {
            OnAddressRejected(address, LastReply(), proceed);
        }
        if (!proceed) {
            throw EmsServerError(LastReply());
        }
    }
    if (accepted == 0) {
        throw EmsServerError(LastReply());
    }
}

void TmsASMTPClient::Transmit(QIODevice& message, const QString& sender, const QStringList& recipients) {
    Require(Command(MailFromCommand(message, sender, recipients)), {250});
    try {
        AddRecipients(recipients);
        Require(Command(QStringLiteral("DATA")), {354});
    } catch (const EmsServerError&) {
        Command(QStringLiteral("RSET"));
        throw;
    }
    SendDotStream(message);
    Require(ReadMultiLineReply(), {250});
}

void TmsASMTPClient::Send(QIODevice& message, const QString& sender, const QStringList& recipients) {
    CheckAddress(sender);
    for (const QString& address : recipients) {
        CheckAddress(address);
    }
    if (recipients.isEmpty()) {
        throw EmsError(QStringLiteral("The message has no recipients"));
    }
    if (OnSending) {
        OnSending();
    }
    rejectedCount_ = 0;
    Transmit(message, sender, recipients);
    if (OnSent) {
        OnSent();
    }
}

void TmsASMTPClient::Quit() {
    Require(Command(QStringLiteral("QUIT")), {221});
    Close();
}

void TmsASMTPClient::SendMail(QIODevice& message, const QString& sender, const QStringList& recipients) {
    Login();
    try {
        Send(message, sender, recipients);
        Quit();
    } catch (const EmsServerError&) {
        // QUIT is tried only while the connection is open. If QUIT itself fails, the socket is
        // closed, and the original refusal is always rethrown.
        if (IsOpen()) {
            try {
                Quit();
            } catch (const EmsException&) {
                Close();
            }
        }
        throw;
    }
}

}  // namespace kiv
