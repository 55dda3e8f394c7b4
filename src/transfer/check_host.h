#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "transfer/account.h"

namespace kiv {

class TmsMessage;

// What became of one downloaded message on the UI thread.
struct ProcessOutcome {
    enum class Step { Converting, Filtering, RunningScript };
    struct Failure {
        Step step;
        QString error;
    };
    QList<Failure> failures;    // each left the message on the server
    bool deletedByAssistant = false;
    bool stored = false;        // written to a mailbox file
    QStringList storedFiles;    // that file and the attachment files: flushed by the worker before deleting
    bool storeFailed = false;
    bool risky = false;         // an attachment file has a risky extension
    bool converted = false;     // attachments became files
    bool waitForScript = false; // a script was running: nothing was done, ask again later
};

// Everything a check worker needs from the rest of the program. The program's host runs
// each call on the UI thread, one at a time, while the worker waits; tests call straight
// through. A call that cannot reach the UI any more gives the default value, which reads
// as "stop".
class CheckHost {
public:
    virtual ~CheckHost() = default;

    virtual std::optional<Account> ReadAccount() = 0;
    // True when nobody can answer questions (an unattended run).
    virtual bool Unattended() = 0;
    // The password window, titled `title`; nothing when cancelled.
    virtual std::optional<QString> AskPassword(const QString& title) = 0;

    virtual QStringList GetLos(const QString& key) = 0;
    virtual void WriteLos(const QString& key, const QStringList& lines) = 0;

    // Shows the run's state in its task row; false once the row was stopped.
    virtual bool UpdateProgress(const QString& caption, int percent, const QString& status) = 0;

    // Conversion, assistants, incoming scripts and storage of one downloaded message, with
    // the new-mail flags; or, while a script runs, nothing but `waitForScript`.
    virtual ProcessOutcome ProcessMessage(TmsMessage& message, const Account& account) = 0;

    // The end of the run: its log, and whether it met errors or risky attachments.
    virtual void Finish(const QStringList& log, bool errorSeen, bool risky) = 0;
};

}  // namespace kiv
