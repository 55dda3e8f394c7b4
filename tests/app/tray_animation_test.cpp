/*
 * TrayAnimation is checked frame by frame: Start returns the first frame of the chosen kind, and
 * each Step returns the next one with its picture set. Each sequence in kSequences lists the
 * numbers expected from the start on, long enough to show the wrap back to the first picture. The
 * interval each kind reports is also checked, zero for the stopped state.
 */
#include "app/tray_animation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kiv;

namespace {

using Kind = TrayAnimation::Kind;
using Set = TrayFrame::Set;

struct Sequence {
    const char* name;
    Kind kind;
    int intervalMs;
    Set set;
    std::vector<int> numbers;  // the pictures shown, from the start on
};

// Check counts 1 to 6 and wraps, send counts 6 down to 1, and new mail counts 1 to 4 at 200 ms.
// Stopping stays on picture 0 in the still set with interval 0.
const Sequence kSequences[] = {
    {"check", Kind::CheckMail, 100, Set::Check, {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1}},
    {"send", Kind::SendMail, 100, Set::Check, {6, 5, 4, 3, 2, 1, 6, 5, 4, 3, 2, 1, 6}},
    {"new mail", Kind::NewMail, 200, Set::NewMail, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1}},
    {"stop", Kind::None, 0, Set::Still, {0, 0, 0}},
};

}  // namespace

TEST(TrayAnimationTest, EachAnimationShowsItsPicturesInOrder)
{
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.name);
        TrayAnimation animation;
        // Whatever ran before, a new animation begins with its own first picture.
        animation.Start(Kind::NewMail);
        animation.Step();
        std::vector<int> shown{animation.Start(sequence.kind).number};
        while (shown.size() < sequence.numbers.size()) {
            const TrayFrame frame = animation.Step();
            EXPECT_EQ(frame.set, sequence.set);
            shown.push_back(frame.number);
        }
        EXPECT_EQ(shown, sequence.numbers);
        // The interval is checked after the steps, so stepping must not change it.
        EXPECT_EQ(animation.intervalMs(), sequence.intervalMs);
    }
}
