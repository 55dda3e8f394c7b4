/*
 * Supplies the account lookup, prepare context and composer fields that the compose tests start
 * from, and makes googletest print Qt texts in quotes. FixtureContext installs FixtureAccount as
 * its lookup, so only the accounts "Main" and "Bare" resolve. FixtureFields address a plain
 * message from Main, and FullFields builds on them.
 */
#pragma once

#include "compose/prepare_message.h"
#include "mime/test_context.h"

namespace kiv::test {

// The account "Main" sends through its own server; "Bare" names none.
inline std::optional<Account> FixtureAccount(const QString& name)
{
    Account account;
    account.name = name;
    account.fullName = QStringLiteral("Ann \"A\" Example");
    account.email = QStringLiteral("ann@example.test");
    // Both names match in any letter case, so "main" also gets the server; every other name yields
    // no account.
    if (name.compare(QStringLiteral("Main"), Qt::CaseInsensitive) == 0)
        account.smtp = QStringLiteral("smtp.example.test");
    else if (name.compare(QStringLiteral("Bare"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return account;
}

inline PrepareContext FixtureContext()
{
    PrepareContext context;
    context.accounts = FixtureAccount;
    context.mailer = QStringLiteral("KivMail 1.1.1.1");
    context.homePage = QStringLiteral("https://kivmail.org/");
    context.now = FixedContext().now;
    // The context keeps the address of what FixedContext() returns, so that object must outlive
    // every context built here.
    context.mime = &FixedContext();
    return context;
}

inline ComposeFields FixtureFields()
{
    ComposeFields fields;
    fields.account = QStringLiteral("Main");
    fields.to = QStringLiteral("bob@example.test");
    fields.subject = QStringLiteral("Hello");
    fields.plainText = QStringLiteral("Hi Bob,\nsee you.");
    return fields;
}

// Every address field filled: a display name holding a comma, Cc, two blind copies.
inline ComposeFields FullFields()
{
    ComposeFields fields = FixtureFields();
    fields.to = QStringLiteral("\"Doe, John\" <j@x.test>, k@x.test");
    fields.cc = QStringLiteral("c@x.test");
    fields.bcc = QStringLiteral("b1@x.test; b2@x.test");
    fields.replyTo = QStringLiteral("  r@x.test ");
    return fields;
}

}  // namespace kiv::test

// These overloads sit inside Qt's namespace so that googletest finds them by argument-dependent
// lookup for QString and QByteArray.
QT_BEGIN_NAMESPACE
// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}
QT_END_NAMESPACE
