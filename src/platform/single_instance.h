#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace kiv {

// One running copy per user and data root. The first copy listens on a local socket in a
// folder only the user can reach; a later copy connects, hands over one line of text and
// ends. The socket's name comes from the data root, so copies on different data roots do
// not see each other.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,       // this copy runs the program and now receives hand-overs
        HandedOver,  // another copy runs and has the text
        Alone,       // no socket could be set up: this copy runs on its own
    };

    explicit SingleInstance(const QString& dataRoot, QObject* parent = nullptr);

    // Hands `text` to the running copy, or becomes the running copy. A socket left behind by
    // a copy that crashed is removed.
    Role Claim(const QString& text);

    QString socketPath() const { return socketPath_; }
    QString error() const { return error_; }

Q_SIGNALS:
    void HandOverReceived(const QString& text);

private:
    bool Send(const QString& text) const;
    void Accept();

    QString socketPath_;
    QString error_;
    QLocalServer server_;
};

// The folder for the program's sockets: the user's runtime folder when it is safe, else a
// folder in the temporary folder. It must belong to the user and be closed to everyone
// else; an empty result (with *error) when no such folder can be had.
QString UserOnlySocketFolder(QString* error);

}  // namespace kiv
