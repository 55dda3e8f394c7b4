// The commands on integers, booleans and numbers with fractions.
#include "value_command_fixture.h"

#include <QSet>

namespace kiv::test {
namespace {

using NumberCommands = ValueCommandTest;

// Each entry gives the variables set first, the line run, the variable read after, its expected
// value and, where given, the expected error code.
TEST_F(NumberCommands, IntegerArithmetic)
{
    // An unset variable counts as 0 for addition. "$10" reads as hex 16, giving 17. Overflow gives
    // 0 with 1110, while inc at the maximum keeps the value. Division truncates toward zero (−7 /
    // 2 = −3), and dividing by 0 or −2147483648 by −1 gives 0 with 1120. isnumber accepts a
    // leading space, but not fractions or 2147483648.
    Check({
        {{}, "addintegers #n 1", "#n", "1"},
        {{{"#n", "$10"}}, "addintegers #n 1", "#n", "17"},
        {{{"#n", "abc"}}, "subintegers #n 1", "#n", "-1", 1110},
        {{{"#n", "5"}}, "subintegers #n x", "#n", "5", 1110},
        {{{"#n", "2147483647"}}, "addintegers #n 1", "#n", "0", 1110},
        {{{"#n", "-2147483648"}}, "subintegers #n 1", "#n", "0", 1110},
        {{{"#n", "65536"}}, "multiply #n 65536", "#n", "0", 1110},
        {{}, "multiply #n 6", "#n", "6"},
        {{{"#n", "7"}}, "divide #n 0", "#n", "0", 1120},
        {{{"#n", "7"}}, "divide #n x", "#n", "7", 1110},
        {{{"#n", "-7"}}, "divide #n 2", "#n", "-3"},
        {{{"#n", "-2147483648"}}, "divide #n -1", "#n", "0", 1120},
        {{{"#n", "5"}}, "inc #n", "#n", "6"},
        {{{"#n", "2147483647"}}, "inc #n", "#n", "2147483647", 1110},
        {{{"#n", "-2147483648"}}, "dec #n", "#n", "-2147483648", 1110},
        {{}, "dec #new", "#new", "", 1110},
        {{}, "isnumber &b \" -12\"", "&b", "1"},
        {{}, "isnumber &b 1.5", "&b", "0"},
        {{}, "isnumber &b 2147483648", "&b", "0"},
    });
}

TEST_F(NumberCommands, RandomStaysInItsRange)
{
    const struct {
        const char* line;
        QSet<QString> values;
    } cases[] = {
        {"random #r 1", {"0", "1"}},
        {"random #r 6", {"0", "1", "2", "3", "4", "5"}},
    };
    for (const auto& c : cases) {
        QSet<QString> seen;
        // 400 draws are enough to expect every value in these small ranges to show up.
        for (int i = 0; i < 400; ++i) {
            Do(QLatin1String(c.line));
            seen.insert(Var("#r"));
        }
        EXPECT_EQ(seen, c.values) << c.line;
    }
    // A non-numeric bound sets 0 with error 1210; a bound of 0 gives 0 with no error.
    Check({{{}, "random #r x", "#r", "0", 1210}, {{}, "random #r 0", "#r", "0"}});
}

// The numbers come from the run's one generator, not from a generator seeded per call.
TEST_F(NumberCommands, RandomDrawsFromTheRunsGenerator)
{
    // Seeding the run's generator with 42 must give the same values as a separate generator seeded
    // 42 and drawn with bounded(1000).
    run->random().seed(42);
    QRandomGenerator same(42);
    for (int i = 0; i < 20; ++i) {
        Do(QStringLiteral("random #r 1000"));
        EXPECT_EQ(Var("#r").toInt(), int(same.bounded(1000)));
    }
}

TEST_F(NumberCommands, Booleans)
{
    // Words like yes, no, off, false and OFF are read regardless of case, and results are stored
    // as 1 or 0.
    Check({
        {{{"&b", "1"}}, "and &b off", "&b", "0"},
        {{{"&b", "yes"}}, "and &b 1", "&b", "1"},
        {{{"&b", "no"}}, "or &b 0", "&b", "0"},
        {{{"&b", "false"}}, "or &b x", "&b", "1"},
        {{{"&b", "1"}}, "xor &b 1", "&b", "0"},
        {{{"&b", "0"}}, "xor &b 1", "&b", "1"},
        {{}, "not &new", "&new", "0"},
        {{{"&b", "OFF"}}, "not &b", "&b", "1"},
        {{}, "isboolean &b YES", "&b", "1"},
        {{}, "isboolean &b maybe", "&b", "0"},
    });
}

TEST_F(NumberCommands, Trigonometry)
{
    // Angles are in radians and results have eight decimals. An argument that isn't a number
    // empties the variable and sets 1112.
    Check({
        {{}, "sin $v 0", "$v", "0.00000000"},
        {{}, "cos $v 0", "$v", "1.00000000"},
        {{}, "tan $v 0.5", "$v", "0.54630249"},
        {{}, "sin $v -1.5707963267948966", "$v", "-1.00000000"},
        {{{"$v", "old"}}, "cos $v abc", "$v", "", 1112},
    });
}

}  // namespace
}  // namespace kiv::test
