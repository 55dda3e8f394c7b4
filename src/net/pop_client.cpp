/*
 * Drives a POP3 session over the shared client socket. Login reads the greeting and capabilities,
 * may upgrade with STLS, authenticates and runs STAT, which sets the message count and the current
 * message. Per-message commands turn the 0-based current message into the server's 1-based number
 * and raise while no message is selected. LIST and UIDL results are cached until the next Login
 * clears them.
 */
#include "net/pop_client.h"

#include <algorithm>

#include "net/errors.h"
#include "net/sasl.h"

namespace kiv {

namespace {

constexpr int kPop3Port = 110;
constexpr int kPop3sPort = 995;
constexpr int kMaxCapabilityLines = 1000;

// Word k of a reply (k = 1: the word after the status word).
QString ReplyWord(const QString& reply, int k) {
    const QStringList words = reply.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return k < words.size() ? words[k] : QString();
}

}  // namespace

TmsPOPClient::TmsPOPClient() : TmsClientSocket(kPop3Port) {}

// A "+" reply gives 1, a "-" reply gives -1 and anything else gives 0, so TryCommand accepts only
// 1.
int TmsPOPClient::ParseReplyCode(const QString& line) const {
    if (line.startsWith(QLatin1Char('+'))) {
        return 1;
    }
    return line.startsWith(QLatin1Char('-')) ? -1 : 0;
}

Security TmsPOPClient::SecurityForPort(int port) const {
    return port == kPop3sPort ? Security::Tls : Security::None;
}

void TmsPOPClient::SetCurrentMessage(int index) {
    // With no messages nothing can be selected. Otherwise an index out of range is pinned to the
    // nearest end, so 7 with 5 messages gives 4.
    if (messageCount_ <= 0) {
        currentMessage_ = -1;
    } else {
        currentMessage_ = std::clamp(index, 0, messageCount_ - 1);
    }
}

bool TmsPOPClient::TryCommand(const QString& text) {
    WriteLine(text);
    QString reply;
    return ReadReply(reply) == 1;
}

void TmsPOPClient::Command(const QString& text) {
    if (!TryCommand(text)) {
        throw EmsServerError(LastReply());
    }
}

QStringList TmsPOPClient::ReadDataLines(int maxLines) {
    QStringList lines;
    for (;;) {
        QByteArray line = ReadLine();
        if (line == ".") {
            return lines;
        }
        if (line.startsWith('.')) {
            line.remove(0, 1);
        }
        // Checked before the append, so exactly maxLines lines are allowed. One more closes the
        // connection, because the rest of the list is left unread.
        if (lines.size() == maxLines) {
            Close();
            throw EmsError(QStringLiteral("The server's list has more than %1 lines").arg(maxLines));
        }
        lines.append(QString::fromUtf8(line));
    }
}

void TmsPOPClient::ReadCapabilities() {
    capaSupported_ = TryCommand(QStringLiteral("CAPA"));
    // Without CAPA the list is empty and capaSupported_ is false, which Authenticate treats as
    // USER being available.
    capabilities_ = capaSupported_ ? ReadDataLines(kMaxCapabilityLines) : QStringList();
}

bool TmsPOPClient::HasCapability(const QString& name) const {
    for (const QString& line : capabilities_) {
        if (line.section(QLatin1Char(' '), 0, 0).compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void TmsPOPClient::Authenticate() {
    // PLAIN is used only when the server answered CAPA, lists a SASL line naming PLAIN, and lacks
    // USER; every other case falls back to USER/PASS.
    const bool offersUser = !capaSupported_ || HasCapability(QStringLiteral("USER"));
    bool offersPlain = false;
    for (const QString& line : capabilities_) {
        const QStringList words = line.toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        offersPlain = offersPlain || (words.value(0) == QLatin1String("SASL") && words.contains(QLatin1String("PLAIN")));
    }
    if (!offersUser && offersPlain) {
        Command(QStringLiteral("AUTH PLAIN"));
        Command(QString::fromLatin1(SaslPlainResponse(userName_, password_)));
        return;
    }
    Command(QStringLiteral("USER ") + userName_);
    Command(QStringLiteral("PASS ") + password_);
}

void TmsPOPClient::Login() {
    sizes_.reset();
    uniqueIds_.reset();
    Connect();
    if (ReadMultiLineReply() != 1) {
        throw EmsServerError(LastReply());
    }
    ReadCapabilities();
    if (EffectiveSecurity() == Security::StartTls) {
        // Input buffered before STLS is dropped so that plain-text bytes are not read as part of
        // the TLS session. The capabilities are read again after the handshake.
        DiscardBufferedInput();
        Command(QStringLiteral("STLS"));
        StartTlsHandshake();
        ReadCapabilities();
    }
    Authenticate();
    Stat();
    if (messageCount_ > 0) {
        currentMessage_ = 0;
    }
}

void TmsPOPClient::Stat() {
    currentMessage_ = -1;
    Command(QStringLiteral("STAT"));
    const QString count = ReplyWord(LastReply(), 1);
    const QString size = ReplyWord(LastReply(), 2);
    // A reply lacking either word keeps the previous count and size. A word that is not a number,
    // or a negative count, raises with the reply.
    if (count.isEmpty() || size.isEmpty()) {
        return;
    }
    bool countOk = false;
    bool sizeOk = false;
    const int newCount = count.toInt(&countOk);
    const qint64 newSize = size.toLongLong(&sizeOk);
    if (!countOk || !sizeOk || newCount < 0) {
        throw EmsServerError(LastReply());
    }
    messageCount_ = newCount;
    mailboxSize_ = newSize;
}

int TmsPOPClient::MessageNumber() const {
    if (currentMessage_ < 0) {
        throw EmsError(QStringLiteral("There is no message on the server to work on"));
    }
    return currentMessage_ + 1;
}

void TmsPOPClient::RetrieveMessage(QIODevice& target) {
    const int number = MessageNumber();
    if (OnRetrievingMessage) {
        OnRetrievingMessage();
    }
    Command(QStringLiteral("RETR %1").arg(number));
    bool ok = false;
    // The octet count after +OK is passed on as the expected size when it parses; otherwise -1 is
    // passed.
    const qint64 expected = ReplyWord(LastReply(), 1).toLongLong(&ok);
    ReceiveDotStream(target, ok ? expected : -1);
    if (OnMessageRetrieved) {
        OnMessageRetrieved();
    }
}

void TmsPOPClient::RetrieveHeaders(QIODevice& target) {
    Command(QStringLiteral("TOP %1 1").arg(MessageNumber()));
    ReceiveDotStream(target, -1);
}

QHash<int, QString> TmsPOPClient::ReadNumberedList(const QString& command, bool required) {
    QHash<int, QString> values;
    if (!TryCommand(command)) {
        if (required) {
            throw EmsServerError(LastReply());
        }
        return values;
    }
    // The limit grows with the message count, so the listing of a large mailbox is not cut off.
    for (const QString& line : ReadDataLines(messageCount_ + kMaxCapabilityLines)) {
        bool ok = false;
        const int number = line.section(QLatin1Char(' '), 0, 0).toInt(&ok);
        if (ok) {
            // Lines whose first word is not a number are dropped. The value is the next non-empty
            // word, so "2 4711" maps 2 to "4711".
            values.insert(number, line.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty));
        }
    }
    return values;
}

qint64 TmsPOPClient::GetMessageSize() {
    const int number = MessageNumber();
    if (!sizes_) {
        sizes_ = ReadNumberedList(QStringLiteral("LIST"), true);
    }
    bool ok = false;
    // A number missing from the listing gives an empty value, which fails to parse and yields -1.
    const qint64 size = sizes_->value(number).toLongLong(&ok);
    return ok ? size : -1;
}

QString TmsPOPClient::GetUniqueId() {
    const int number = MessageNumber();
    if (!uniqueIds_) {
        uniqueIds_ = ReadNumberedList(QStringLiteral("UIDL"), false);
    }
    return uniqueIds_->value(number);
}

void TmsPOPClient::DeleteMessage() {
    Command(QStringLiteral("DELE %1").arg(MessageNumber()));
}

void TmsPOPClient::Quit() {
    Command(QStringLiteral("QUIT"));
    Close();
}

}  // namespace kiv
