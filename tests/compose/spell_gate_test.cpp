/*
 * Table test for SpellBeforeSending. The function takes the gate settings by reference and two
 * callbacks: one runs the check and reports whether it completed, the other asks the user what to
 * do after a cancelled check. Each row records which callbacks ran, whether the message goes out,
 * and how askSpell and spellProceed read afterwards. Together the rows cover an enabled or
 * disabled check, a completed or cancelled check, asking or using the stored answer, and an answer
 * that is remembered for later.
 */
#include "compose/spell_gate.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(SpellGate, DecidesFromTheSettingsAndTheCheck)
{
    // The three settings are given positionally. The first one turns the check on: the "checking
    // off" row never calls either callback and still sends.
    struct Case {
        const char* name;
        SpellGateSettings before;
        bool completed;           // what the check reports
        SpellCancelAnswer answer;  // what the user answers when asked
        bool sends;
        bool checked;
        bool asked;
        SpellGateSettings after;
    };
    // Read a row as: the check is cancelled, askSpell decides whether the question callback runs,
    // and spellProceed stands in for the answer when it does not. The last two rows set the
    // answer's second flag, which copies the answer into spellProceed and clears askSpell.
    const Case cases[] = {
        {"checking off", {false, true, true}, false, {false, false}, true, false, false, {false, true, true}},
        {"completed check", {true, true, true}, true, {false, false}, true, true, false, {true, true, true}},
        {"cancelled, asked, proceed", {true, true, false}, false, {true, false}, true, true, true, {true, true, false}},
        {"cancelled, asked, stop", {true, true, true}, false, {false, false}, false, true, true, {true, true, true}},
        {"cancelled, not asked, stored yes", {true, false, true}, false, {false, false}, true, true, false, {true, false, true}},
        {"cancelled, not asked, stored no", {true, false, false}, false, {true, false}, false, true, false, {true, false, false}},
        {"do not ask again keeps no", {true, true, true}, false, {false, true}, false, true, true, {true, false, false}},
        {"do not ask again keeps yes", {true, true, false}, false, {true, true}, true, true, true, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are copied from the row because the function may write to them, and the
        // result is compared with the row's after values.
        SpellGateSettings settings = c.before;
        bool checked = false;
        bool asked = false;
        const bool sends = SpellBeforeSending(
            settings, [&] { checked = true; return c.completed; },
            [&] { asked = true; return c.answer; });
        EXPECT_EQ(sends, c.sends);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(settings.askSpell, c.after.askSpell);
        EXPECT_EQ(settings.spellProceed, c.after.spellProceed);
    }
}

}  // namespace
}  // namespace kiv
