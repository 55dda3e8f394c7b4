#pragma once

#include <functional>

namespace kiv {

// The spelling settings of the send gate ([Program] SpellCheck, AskSpell, SpellProceed).
struct SpellGateSettings {
    bool spellCheck = false;   // check before sending
    bool askSpell = true;      // ask what to do after a cancelled check
    bool spellProceed = true;  // the answer used when not asking
};

// The answer to "Spell check cancelled".
struct SpellCancelAnswer {
    bool proceed = false;
    bool doNotAskAgain = false;
};

// Whether a message may go on to be sent. With checking on, `runCheck` checks the editor
// and tells whether the check was completed; a cancelled check asks through `askCancelled`
// when AskSpell is on, and with "Do not ask again" ticked turns AskSpell off and keeps the
// answer in SpellProceed (`settings` changes then; the caller saves it).
bool SpellBeforeSending(SpellGateSettings& settings, const std::function<bool()>& runCheck,
                        const std::function<SpellCancelAnswer()>& askCancelled);

}  // namespace kiv
