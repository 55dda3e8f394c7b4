#pragma once

#include "transfer/account.h"
#include "transfer/prepare_queued.h"

#include <QString>
#include <functional>
#include <optional>

namespace kiv {

// The program settings a send run reads when it starts.
struct SendSettings {
    QString defaultServer;     // [Mail] SMTP: for an account that names no SMTP server
    QString defaultAccount;    // [Mail] DefaultAccount, or the first account when that is empty
    int timeOut = 0;           // [Program] TimeOut: the client's idle time-out when above 0
    bool errorsToFront = false;  // [Program] ErrorsToFront
    int dateFormat = 1;        // [Program] DateFormat, for the log's date-time text
    AttachmentPolicy attachments;
};

// Reads one account of accounts.ini by name (case ignored); nothing when there is none.
using AccountLookup = std::function<std::optional<Account>(const QString& name)>;

}  // namespace kiv
