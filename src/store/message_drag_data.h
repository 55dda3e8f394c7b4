#pragma once

#include <QMimeData>
#include <QPointer>

namespace kiv {

class MailStore;

// What a drag of rows of the message list carries: the mailbox and its rows
// (kMessageRowsMimeType) at once, and the messages' bytes (kMessagesMimeType) only when a
// drop target asks for them, read from the mailbox then, as long as it is still open.
class MessageDragData : public QMimeData {
    Q_OBJECT
public:
    MessageDragData(MailStore& store, const QList<int>& entryRows);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QPointer<MailStore> store_;
    QString mailbox_;
    QList<int> rows_;
};

// The rows text of kMessageRowsMimeType, and back; nothing when the text is not of that form.
QByteArray MessageRowsText(const QString& mailbox, const QList<int>& entryRows);
struct MessageRows {
    QString mailbox;
    QList<int> rows;
};
std::optional<MessageRows> ParseMessageRows(const QByteArray& text);

}  // namespace kiv
