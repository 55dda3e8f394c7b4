#pragma once

#include <QObject>
#include <memory>

#include "transfer/check_host.h"

namespace kiv {

// Lives on the UI thread for as long as its worker runs, and holds the worker's UI-side
// host. When the host's owner goes away first, it drops the host: later calls then get the
// default answers, which end the worker.
class CheckBridge : public QObject {
public:
    explicit CheckBridge(std::unique_ptr<CheckHost> target) : target_(std::move(target)) {}
    CheckHost* Target() const { return target_.get(); }
    void Detach() { target_.reset(); }

private:
    std::unique_ptr<CheckHost> target_;
};

// The worker's host: every call runs on the bridge's thread while the worker waits.
class ForwardingCheckHost : public CheckHost {
public:
    explicit ForwardingCheckHost(CheckBridge* bridge) : bridge_(bridge) {}

    std::optional<Account> ReadAccount() override;
    bool Unattended() override;
    std::optional<QString> AskPassword(const QString& title) override;
    QStringList GetLos(const QString& key) override;
    void WriteLos(const QString& key, const QStringList& lines) override;
    bool UpdateProgress(const QString& caption, int percent, const QString& status) override;
    ProcessOutcome ProcessMessage(TmsMessage& message, const Account& account) override;
    void Finish(const QStringList& log, bool errorSeen, bool risky) override;

private:
    template <typename Call>
    auto Forward(Call call);

    CheckBridge* bridge_;
};

}  // namespace kiv
