#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace kiv {

// The system's dial-up connections: its list of entries, the ones connected now, and dialling
// and hanging up an entry. The program dials only when there are entries; with none, dialling
// and hanging up do nothing and network runs go ahead on the connection the system has.
class DialUpService {
public:
    virtual ~DialUpService() = default;

    virtual QStringList Entries() const = 0;
    virtual QStringList ActiveConnections() const = 0;
    bool Available() const { return !Entries().isEmpty(); }

    // Dials an entry; a failure is reported by an exception with the system's text.
    virtual void Dial(const QString& entry, const QString& password) = 0;
    virtual void HangUp(const QString& entry) = 0;
};

// The dial-up service of this system. Linux desktops bring their links up themselves
// (NetworkManager and the like), so there is no phone book: it lists no entries.
std::unique_ptr<DialUpService> SystemDialUp();

}  // namespace kiv
