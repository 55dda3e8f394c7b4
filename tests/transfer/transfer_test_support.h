#pragma once

#include "common/atomic_file.h"
#include "common/ini_file.h"
#include "transfer/account_keys.h"

#include <QFile>
#include <ostream>

namespace kiv {

// Accounts print as their sections would be written, so that a failed comparison shows
// which key differs.
inline void PrintTo(const Account& account, std::ostream* out)
{
    IniFile ini;
    WriteAccountSection(ini, account);
    *out << "\n[" << account.name.toStdString() << "] " << ini.ToLines().join(u' ').toStdString();
}

namespace test {

// An account with every field away from its default.
inline Account EveryFieldSet()
{
    Account a;
    a.name = "Work";
    a.fullName = "Ann Example";
    a.email = "ann@example.org";
    a.popServer = "pop.example.org:995";
    a.popUser = "ann";
    a.popPass = "pa=ss \"word\"";
    a.smtp = "smtp.example.org:587";
    a.smtpAuth = true;
    a.checkMail = false;
    a.skipBig = true;
    a.skipBigSize = "250";
    a.leaveMail = true;
    a.leaveMailDays = "7";
    a.sound = false;
    a.msgAlert = true;
    a.replyTo = "reply@example.org";
    a.sig = "Formal";
    a.tag = "Sales";
    a.mailbox = "Work\\In";
    a.filterDownload = "ie";
    a.includeDownload = AddressListValue("ann@example.org\r\n\"Sales Desk\" <sales@example.org>");
    a.excludeDownload = AddressListValue("spam@example.org");
    a.encryptIn = true;
    a.encryptOut = true;
    a.encryptPass = "lock";
    a.popSecurity = Security::Tls;
    a.smtpSecurity = Security::StartTls;
    a.caFile = "/etc/ssl/extra.pem";
    a.certPin = QString(64, u'a');
    return a;
}

// Whether a file's mode lets only its owner read and write it.
inline bool IsOwnerOnly(const QString& path)
{
    constexpr auto kModeBits = QFileDevice::Permissions(0x7077);  // owner, group, others
    return (QFile::permissions(path) & kModeBits) == kOwnerOnly;
}

}  // namespace test
}  // namespace kiv
