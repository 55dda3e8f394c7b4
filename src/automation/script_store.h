#pragma once

#include "store/mail_store.h"

#include <memory>

namespace kiv {

struct ScriptEnvironment;

// The store a command files messages through: the program's own, so that its open index
// and the mailbox tree follow; or, for a run without the program (the command-line tool),
// one made for the command from the environment's folders and settings file.
class ScriptStore {
public:
    explicit ScriptStore(const ScriptEnvironment& environment);
    ~ScriptStore();

    MailStore& get() { return *store_; }

private:
    std::unique_ptr<MailStore> own_;
    MailStore* store_;
};

}  // namespace kiv
