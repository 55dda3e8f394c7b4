/*
 * Decides whether sending may go on after the optional spell check. The user's answer may update
 * the gate settings.
 */
#include "compose/spell_gate.h"

namespace kiv {

bool SpellBeforeSending(SpellGateSettings& settings, const std::function<bool()>& runCheck,
                        const std::function<SpellCancelAnswer()>& askCancelled)
{
    // runCheck is called only with checking on, and a completed check lets the message go.
    if (!settings.spellCheck || runCheck())
        return true;
    if (!settings.askSpell)
        return settings.spellProceed;
    const SpellCancelAnswer answer = askCancelled();
    if (answer.doNotAskAgain) {
        settings.askSpell = false;
        settings.spellProceed = answer.proceed;
    }
    return answer.proceed;
}

}  // namespace kiv
