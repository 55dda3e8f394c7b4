/*
 * Builds the subject lines for replies and forwards. ReplySubject tries RaisedCounter first, which
 * raises a leading "Re[n]" counter. Failing that, it keeps a subject that already begins with
 * "Re:" and otherwise puts "Re: " in front. ForwardSubject trims the subject and adds "Fwd: "
 * unless it is already there.
 */
#include "compose/reply_subject.h"

#include <algorithm>
#include <optional>

namespace kiv {

namespace {

constexpr qsizetype kMaxCounterCharacters = 5;

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The subject with its "Re[n]" counter raised; nullopt when it has no such counter.
std::optional<QString> RaisedCounter(const QString& subject)
{
    static const QLatin1StringView opening("RE[");
    if (!subject.startsWith(opening, Qt::CaseInsensitive))
        return std::nullopt;
    // At most five characters after "RE[" are looked at, and non-digits are chopped from their
    // end. For "Re[12]: hi" the five are "12]: " and the digits left are "12".
    QStringView digits = QStringView(subject).sliced(opening.size()).left(kMaxCounterCharacters);
    while (!digits.isEmpty() && !IsAsciiDigit(digits.back()))
        digits.chop(1);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
        return std::nullopt;
    const int n = digits.toInt();
    // A counter of zero is not raised, so such a subject falls through to the "Re:" checks in
    // ReplySubject.
    if (n == 0)
        return std::nullopt;
    // The sender's spelling of "Re" becomes "Re[", and everything after the digits is kept.
    // "Re[12]: hi" gives "Re[" + "13" + "]: hi".
    return QStringLiteral("Re[") + QString::number(n + 1) + subject.mid(opening.size() + digits.size());
}

}  // namespace

QString ReplySubject(const QString& subject)
{
    if (subject.isEmpty())
        return QStringLiteral("Re: Your mail");
    if (const std::optional<QString> raised = RaisedCounter(subject))
        return *raised;
    if (subject.startsWith(QLatin1StringView("RE:"), Qt::CaseInsensitive))
        return subject;
    return QStringLiteral("Re: ") + subject;
}

QString ForwardSubject(const QString& subject)
{
    const QString trimmed = subject.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Forwarded message");
    if (trimmed.startsWith(QLatin1StringView("FWD:"), Qt::CaseInsensitive))
        return trimmed;
    return QStringLiteral("Fwd: ") + trimmed;
}

}  // namespace kiv
