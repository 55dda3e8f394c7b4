/*
 * Supplies the dial-up service for this system: no entries, no active connections, and dialling or
 * hanging up does nothing.
 */
#include "platform/dial_up.h"

namespace kiv {
namespace {

class NoDialUp final : public DialUpService {
public:
    QStringList Entries() const override { return {}; }
    QStringList ActiveConnections() const override { return {}; }
    void Dial(const QString&, const QString&) override {}
    void HangUp(const QString&) override {}
};

}  // namespace

std::unique_ptr<DialUpService> SystemDialUp()
{
    return std::make_unique<NoDialUp>();
}

}  // namespace kiv
