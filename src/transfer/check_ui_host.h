#pragma once

#include <functional>
#include <optional>

#include "mime/attachment_files.h"
#include "transfer/account.h"
#include "transfer/check_host.h"
#include "transfer/check_run.h"

namespace kiv {

class MailStore;
class TaskRows;
class TmsMessage;

// What the UI side of the checks works with, taken from the program settings.
struct CheckRunnerSettings {
    QString losPath;  // lmos.dat in the data root
    AttachmentSettings attachments;
    QString virusExt = QStringLiteral("EXE COM OCX DLL BAT");
    QStringList incomingScripts;  // [Scripts] Incoming, in list order
    CheckRunSettings run;
};

// Everything the checks' UI side reaches, shared by the runs of one runner.
struct CheckUiContext {
    using AccountSource = std::function<std::optional<Account>(const QString& name)>;
    using PasswordPrompt = std::function<std::optional<QString>(const QString& title)>;
    // The incoming assistants: false stops the processing of the message.
    using FilterSeam = std::function<bool(TmsMessage& message, bool incoming, const QString& account)>;
    using ScriptSeam = std::function<void(const QString& script, TmsMessage& message, bool incoming)>;
    // True while a script runs: the message must wait for it.
    using ScriptRunningSeam = std::function<bool()>;

    MailStore& store;
    TaskRows& rows;
    AccountSource accounts;
    CheckRunnerSettings settings;
    bool unattended = false;  // nobody answers questions: an account without password fails
    PasswordPrompt prompt;
    FilterSeam filter;
    ScriptSeam scripts;
    ScriptRunningSeam scriptRunning;
};

// The UI-thread answers to one account's check, bound to its task row.
class CheckUiHost : public CheckHost {
public:
    CheckUiHost(const CheckUiContext& context, QString account, int row);

    std::optional<Account> ReadAccount() override;
    bool Unattended() override;
    std::optional<QString> AskPassword(const QString& title) override;
    QStringList GetLos(const QString& key) override;
    void WriteLos(const QString& key, const QStringList& lines) override;
    bool UpdateProgress(const QString& caption, int percent, const QString& status) override;
    ProcessOutcome ProcessMessage(TmsMessage& message, const Account& account) override;
    void Finish(const QStringList& log, bool errorSeen, bool risky) override;

private:
    void Convert(TmsMessage& message, const Account& account, ProcessOutcome& outcome);
    bool Filter(TmsMessage& message, const Account& account, ProcessOutcome& outcome);
    void RunScripts(TmsMessage& message, ProcessOutcome& outcome);
    void Store(TmsMessage& message, const Account& account, bool hasAttachments, ProcessOutcome& outcome);

    const CheckUiContext& context_;
    QString account_;
    int row_;
};

}  // namespace kiv
