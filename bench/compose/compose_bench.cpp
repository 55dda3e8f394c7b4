// Prepares a message with one attached file as "Send now" does and encodes it into a file,
// as the SMTP client does before sending it.
// Usage: compose_bench ATTACHMENT OUTPUT

#include "compose/compose_actions.h"

#include <QFile>
#include <cstdio>

using namespace kiv;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: compose_bench ATTACHMENT OUTPUT\n");
        return 2;
    }
    ComposeFields fields;
    fields.account = QStringLiteral("Main");
    fields.to = QStringLiteral("reader@example.test");
    fields.subject = QStringLiteral("The file");
    fields.plainText = QStringLiteral("Here it is.");
    fields.attachments = {QString::fromLocal8Bit(argv[1])};
    PrepareContext context;
    context.accounts = [](const QString& name) -> std::optional<Account> {
        Account account;
        account.name = name;
        account.email = QStringLiteral("sender@example.test");
        account.smtp = QStringLiteral("smtp.example.test");
        return account;
    };
    SendNow ready = PrepareSendNow(fields, context);
    if (!ready.outcome.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(ready.outcome.notice + ready.outcome.messageBox));
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    ready.message.SaveToStream(out);
    return out.flush() ? 0 : 1;
}
