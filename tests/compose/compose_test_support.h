#pragma once

// What the tests of placeholders, templates, quoting and replies share: one account, a fixed
// clock, and texts printed as texts.

#include "compose/placeholders.h"
#include "test_support.h"

#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& lines, std::ostream* out)
{
    *out << '{';
    for (const QString& line : lines) {
        PrintTo(line, out);
        *out << ", ";
    }
    *out << '}';
}

namespace kiv::test {

inline QStringList Lines(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* line : lines)
        out.append(QString::fromUtf8(line));
    return out;
}

inline Account WorkAccount()
{
    Account account;
    account.name = QStringLiteral("Work");
    account.fullName = QStringLiteral("Ann Lee");
    account.email = QStringLiteral("Ann@Example.org");
    account.tag = QStringLiteral("Sales");
    return account;
}

// Finds the given accounts by name without regard to case.
inline AccountLookup AccountsOf(QList<Account> accounts)
{
    return [accounts](const QString& name) -> std::optional<Account> {
        for (const Account& account : accounts) {
            if (account.name.compare(name, Qt::CaseInsensitive) == 0)
                return account;
        }
        return std::nullopt;
    };
}

// Tuesday, 5 March 2024, 14:07:09.
inline QDateTime FixedNow()
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
}

inline PlaceholderContext FixedContext(const QString& folder)
{
    PlaceholderContext context;
    context.accounts = AccountsOf({WorkAccount()});
    context.fileFolder = folder;
    context.dates = DateTimeText(DateTimeText::Order::DayMonthYear);
    context.now = [] { return FixedNow(); };
    return context;
}

}  // namespace kiv::test
