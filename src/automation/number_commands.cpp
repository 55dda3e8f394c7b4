// The commands on integers, booleans and numbers with fractions.
#include "automation/value_command_groups.h"

#include <QLocale>
#include <array>
#include <cmath>

namespace kiv {

namespace {

// The one text for error 1110, used both for operands that are not integers and for results that
// overflow.
const QString kIntegerOnString = QStringLiteral("Integer operation on string");

// One arithmetic step; false when the result leaves the 32-bit range or divides by zero.
using IntegerStep = bool (*)(qint32 a, qint32 b, qint32* result);

// The overflow built-ins store the wrapped result and return true on overflow, so the negation
// reports success.
bool Add(qint32 a, qint32 b, qint32* result) { return !__builtin_add_overflow(a, b, result); }
bool Subtract(qint32 a, qint32 b, qint32* result) { return !__builtin_sub_overflow(a, b, result); }
bool Times(qint32 a, qint32 b, qint32* result) { return !__builtin_mul_overflow(a, b, result); }
bool Quotient(qint32 a, qint32 b, qint32* result)
{
    // INT_MIN divided by -1 is refused as well as zero, because its quotient 2147483648 does not
    // fit in 32 bits.
    if (b == 0 || (a == std::numeric_limits<qint32>::min() && b == -1))
        return false;
    *result = a / b;
    return true;
}

// One arithmetic command: its name for syntax messages, its step, and the operand used in place of
// a non-integer (0 for sums, 1 for products and quotients, so the other side passes through
// unchanged).
struct Arithmetic {
    const char* name;
    IntegerStep step;
    qint32 neutral;
    int failure;  // the error code when the step fails
};

constexpr Arithmetic kAdd{"AddIntegers", Add, 0, 1110};
constexpr Arithmetic kSubtract{"SubIntegers", Subtract, 0, 1110};
constexpr Arithmetic kMultiply{"Multiply", Times, 1, 1110};
// Only Divide uses 1120, which Calculate pairs with the text "Divide by zero".
constexpr Arithmetic kDivide{"Divide", Quotient, 1, 1120};

// An operand of the arithmetic: its integer, or the neutral value with error 1110.
qint32 Operand(ScriptRun& run, const QString& text, qint32 neutral)
{
    // For example "12" gives 12, while "abc" gives the neutral value and sets 1110, so Multiply by
    // "abc" leaves the target's number as it is.
    if (const std::optional<qint32> value = ParseScriptInteger(text))
        return *value;
    run.SetError(1110, kIntegerOnString);
    return neutral;
}

template <const Arithmetic& A>
void Calculate(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::Integer, QLatin1String(A.name));
    const QString current = TargetValue(run, params[0]);
    qint32 left = A.neutral;
    // An empty target counts as the neutral value; a non-empty one is written back in its parsed
    // form before the step, so a target of "abc" already holds the neutral value if the step then
    // fails.
    if (!current.isEmpty()) {
        left = Operand(run, current, A.neutral);
        run.DirectSet(params[0], QString::number(left));
    }
    const qint32 right = Operand(run, run.GetValue(params[1]), A.neutral);
    qint32 result = 0;
    if (A.step(left, right, &result)) {
        run.DirectSet(params[0], QString::number(result));
        return;
    }
    // On failure the target becomes "0": 2147483647 plus 1 gives "0" with error 1110, and 5
    // divided by 0 gives "0" with error 1120.
    run.DirectSet(params[0], QStringLiteral("0"));
    run.SetError(A.failure, A.failure == 1120 ? QStringLiteral("Divide by zero") : kIntegerOnString);
}

// Inc and Dec leave a variable that is not an integer, or would overflow, as it is.
template <int Delta>
void Step(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 1, VarKind::Integer, QLatin1String(Delta > 0 ? "Inc" : "Dec"));
    const std::optional<qint32> value = ParseScriptInteger(TargetValue(run, params[0]));
    qint32 result = 0;
    // For example Inc on "2147483647" would overflow, so the variable keeps that value and error
    // 1110 is set.
    if (value && Add(*value, Delta, &result))
        run.DirectSet(params[0], QString::number(result));
    else
        run.SetError(1110, kIntegerOnString);
}

void Random(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::Integer, QStringLiteral("Random"));
    run.CreateVar(params[0]);
    // When PositionValue gives nothing the bound is 0 and the result is 0, as for any bound below
    // 1; a bound of 1 is widened to 2, so the result is 0 or 1, and otherwise it lies from 0 to
    // bound minus 1.
    const qint32 bound = PositionValue(run, params[1]).value_or(0);
    const qint32 range = bound == 1 ? 2 : bound;
    run.DirectSet(params[0], QString::number(range > 0 ? run.random().bounded(range) : 0));
}

void IsNumber(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::Boolean, QStringLiteral("IsNumber"));
    run.CreateVar(params[0]);
    run.DirectSet(params[0], BoolToStr(ParseScriptInteger(run.GetValue(params[1])).has_value()));
}

struct Logic {
    const char* name;
    bool (*combine)(bool, bool);
};
constexpr Logic kAnd{"And", [](bool a, bool b) { return a && b; }};
constexpr Logic kOr{"Or", [](bool a, bool b) { return a || b; }};
constexpr Logic kXor{"Xor", [](bool a, bool b) { return a != b; }};

template <const Logic& L>
void Combine(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::Boolean, QLatin1String(L.name));
    // The target is both the left operand and the place the result goes.
    const bool left = StrToBool(TargetValue(run, params[0]));
    run.DirectSet(params[0], BoolToStr(L.combine(left, StrToBool(run.GetValue(params[1])))));
}

void Not(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 1, VarKind::Boolean, QStringLiteral("Not"));
    run.DirectSet(params[0], BoolToStr(!StrToBool(TargetValue(run, params[0]))));
}

void IsBoolean(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::Boolean, QStringLiteral("IsBoolean"));
    run.CreateVar(params[0]);
    // Only these eight words count, in any case: "TRUE" matches after toLower, "2" does not.
    static const QStringList kWords{QStringLiteral("0"),   QStringLiteral("1"),  QStringLiteral("true"),
                                    QStringLiteral("false"), QStringLiteral("on"), QStringLiteral("off"),
                                    QStringLiteral("no"),  QStringLiteral("yes")};
    run.DirectSet(params[0], BoolToStr(kWords.contains(run.GetValue(params[1]).toLower())));
}

// Sine, cosine and tangent of a number in radians, written with eight decimals in the
// system's notation.
template <double (*F)(double)>
void Trigonometry(ScriptRun& run, const ScriptParams& params)
{
    // These checks use their own texts instead of CheckTarget, so sin, cos and tan share one set
    // of messages.
    if (params.size() != 2)
        ScriptSyntax(QStringLiteral("Trigonometry functions need 2 parameters"));
    if (!IsKind(params[0], VarKind::String))
        ScriptSyntax(QStringLiteral("First parameter for a trigonometry function has to be a string variable ($var)"));
    run.CreateVar(params[0]);
    // The default locale both reads the input and writes the result, so under a decimal comma
    // "1,5" is read and sin gives "0,99749499"; group separators are left out of the output.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    bool ok = false;
    const double x = locale.toDouble(run.GetValue(params[1]).trimmed(), &ok);
    // Input that does not parse empties the target rather than leaving an old value, and sets
    // 1112.
    if (!ok) {
        run.DirectSet(params[0], QString());
        run.SetError(1112, QStringLiteral("Float operation on string"));
        return;
    }
    run.DirectSet(params[0], locale.toString(F(x), 'f', 8));
}

double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }
double Tangent(double x) { return std::tan(x); }

// Inc and Dec are one template with Delta 1 and -1; the trigonometry words share one template over
// three functions.
constexpr std::array kCommands{
    ScriptCommand{"inc", Step<1>},
    ScriptCommand{"dec", Step<-1>},
    ScriptCommand{"addintegers", Calculate<kAdd>},
    ScriptCommand{"subintegers", Calculate<kSubtract>},
    ScriptCommand{"multiply", Calculate<kMultiply>},
    ScriptCommand{"divide", Calculate<kDivide>},
    ScriptCommand{"random", Random},
    ScriptCommand{"isnumber", IsNumber},
    ScriptCommand{"and", Combine<kAnd>},
    ScriptCommand{"or", Combine<kOr>},
    ScriptCommand{"xor", Combine<kXor>},
    ScriptCommand{"not", Not},
    ScriptCommand{"isboolean", IsBoolean},
    ScriptCommand{"sin", Trigonometry<Sine>},
    ScriptCommand{"cos", Trigonometry<Cosine>},
    ScriptCommand{"tan", Trigonometry<Tangent>},
};

}  // namespace

std::span<const ScriptCommand> NumberCommands() { return kCommands; }

}  // namespace kiv
