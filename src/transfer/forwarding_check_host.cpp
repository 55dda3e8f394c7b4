/*
 * Passes every CheckHost call to the UI-side host held by the bridge, running it on the bridge's
 * thread through CallOnThreadOf. When the bridge has dropped its host, each call returns a
 * value-initialized result instead.
 */
#include "transfer/forwarding_check_host.h"

#include "common/ui_thread_call.h"
#include "mime/message.h"

namespace kiv {

template <typename Call>
auto ForwardingCheckHost::Forward(Call call) {
    using Result = std::invoke_result_t<Call, CheckHost&>;
    // `call` is captured by reference, which relies on the worker waiting for the forwarded call
    // to finish.
    return CallOnThreadOf(bridge_, [this, &call]() -> Result {
        CheckHost* target = bridge_->Target();
        // A dropped host answers with Result(): no account, false, an empty list or a default
        // ProcessOutcome; for the void calls it is just void().
        if (!target) {
            return Result();
        }
        return call(*target);
    });
}

std::optional<Account> ForwardingCheckHost::ReadAccount() {
    return Forward([](CheckHost& host) { return host.ReadAccount(); });
}

bool ForwardingCheckHost::Unattended() {
    return Forward([](CheckHost& host) { return host.Unattended(); });
}

std::optional<QString> ForwardingCheckHost::AskPassword(const QString& title) {
    return Forward([&title](CheckHost& host) { return host.AskPassword(title); });
}

QStringList ForwardingCheckHost::GetLos(const QString& key) {
    return Forward([&key](CheckHost& host) { return host.GetLos(key); });
}

void ForwardingCheckHost::WriteLos(const QString& key, const QStringList& lines) {
    Forward([&](CheckHost& host) { host.WriteLos(key, lines); });
}

bool ForwardingCheckHost::UpdateProgress(const QString& caption, int percent, const QString& status) {
    return Forward([&](CheckHost& host) { return host.UpdateProgress(caption, percent, status); });
}

ProcessOutcome ForwardingCheckHost::ProcessMessage(TmsMessage& message, const Account& account) {
    return Forward([&](CheckHost& host) { return host.ProcessMessage(message, account); });
}

void ForwardingCheckHost::Finish(const QStringList& log, bool errorSeen, bool risky) {
    Forward([&](CheckHost& host) { host.Finish(log, errorSeen, risky); });
}

}  // namespace kiv
