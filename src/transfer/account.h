#pragma once

#include "net/client_socket.h"

#include <QList>
#include <QString>
#include <optional>

namespace kiv {

// One mail account of accounts.ini. Passwords are held here in the clear; the file keeps
// them scrambled. Every member starts at the default a missing key reads as.
struct Account {
    QString name;  // the section name: the key everything else refers to the account by
    QString fullName;  // "Name"
    QString email;
    QString popServer;  // "host" or "host:port"
    QString popUser;    // also the SMTP user name
    QString popPass;    // also the SMTP password
    QString smtp;       // "host" or "host:port"
    bool smtpAuth = false;
    bool checkMail = true;
    bool skipBig = false;
    QString skipBigSize = QStringLiteral("100");  // kilobytes; not a number counts as 0
    bool leaveMail = false;
    QString leaveMailDays = QStringLiteral("0");
    bool sound = true;
    bool msgAlert = false;
    QString replyTo;
    QString sig = QStringLiteral("Default");
    QString tag;
    QString mailbox = QStringLiteral("In");
    QString filterDownload;   // "i" and/or "e"
    QString includeDownload;  // comma text of addresses
    QString excludeDownload;
    bool encryptIn = false;
    bool encryptOut = false;
    QString encryptPass;
    // Connection security and trust. A missing security key is inferred from the port.
    Security popSecurity = Security::Default;
    Security smtpSecurity = Security::Default;
    QString caFile;
    QString certPin;  // SHA-256 fingerprint in hex

    // The mailbox that receives the account's mail: Mailbox trimmed, empty gives "In".
    QString TargetMailbox() const;
    TlsOptions Tls() const { return {caFile, certPin}; }
    bool operator==(const Account&) const = default;
};

// accounts.ini: one section per account, in file order.
class AccountsFile {
public:
    explicit AccountsFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    bool Exists() const;
    QStringList Names() const;                            // section names in file order
    std::optional<Account> Read(const QString& name) const;  // exact section, case ignored
    QList<Account> ReadAll() const;
    // Writes every account with every key, passwords scrambled; atomically, mode 0600.
    // Accounts go in list order; sections of accounts not in the list are dropped, while
    // keys and lines this program does not know stay. Refuses names that are empty, hold
    // "[", "]" or control characters, or occur twice.
    bool WriteAll(const QList<Account>& accounts, QString* error = nullptr) const;
    // Writes one account's section (added at the end when new) under the account's spelling
    // of its name, keeping every other section.
    bool Write(const Account& account, QString* error = nullptr) const;
    // Erases one account's section.
    bool Remove(const QString& name, QString* error = nullptr) const;

private:
    QString path_;
};

}  // namespace kiv
