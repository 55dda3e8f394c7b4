#pragma once

#include <QHash>
#include <QIODevice>
#include <QStringList>
#include <functional>
#include <optional>

#include "net/client_socket.h"

namespace kiv {

// The client side of POP3. Login connects (TLS on connect, or STLS when asked), reads the
// capabilities, logs in with USER/PASS (SASL PLAIN when the server offers no USER) and
// reads STAT. The per-message commands work on CurrentMessage (0-based). Message data is
// written unstuffed and without the final "." line; the sizes of all messages (LIST) and
// their unique ids (UIDL) are read once per session when first asked for.
class TmsPOPClient : public TmsClientSocket {
public:
    TmsPOPClient();

    void SetUserName(const QString& name) { userName_ = name; }
    const QString& UserName() const { return userName_; }
    void SetPassword(const QString& password) { password_ = password; }

    std::function<void()> OnRetrievingMessage;
    std::function<void()> OnMessageRetrieved;

    int MessageCount() const { return messageCount_; }
    qint64 MailboxSize() const { return mailboxSize_; }
    int CurrentMessage() const { return currentMessage_; }
    void SetCurrentMessage(int index);
    const QStringList& Capabilities() const { return capabilities_; }

    void Login();
    void Stat();
    // A -ERR reply or a connection that ends before the final line raises; what was
    // written to `target` is then incomplete.
    void RetrieveMessage(QIODevice& target);
    // The headers and the first body line (TOP n 1).
    void RetrieveHeaders(QIODevice& target);
    qint64 GetMessageSize();  // -1 when the server lists no size for the message
    QString GetUniqueId();    // empty when the server has no UIDL
    void DeleteMessage();
    void Quit();

protected:
    int ParseReplyCode(const QString& line) const override;
    Security SecurityForPort(int port) const override;

private:
    void Command(const QString& text);
    bool TryCommand(const QString& text);
    QStringList ReadDataLines(int maxLines);
    void ReadCapabilities();
    bool HasCapability(const QString& name) const;
    void Authenticate();
    int MessageNumber() const;
    QHash<int, QString> ReadNumberedList(const QString& command, bool required);

    QString userName_;
    QString password_;
    int messageCount_ = 0;
    qint64 mailboxSize_ = 0;
    int currentMessage_ = -1;
    QStringList capabilities_;
    bool capaSupported_ = false;
    std::optional<QHash<int, QString>> sizes_;
    std::optional<QHash<int, QString>> uniqueIds_;
};

}  // namespace kiv
