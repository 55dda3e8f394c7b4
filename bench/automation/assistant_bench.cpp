// Storing incoming messages with and without the incoming assistants in front, as the UI side
// of a mail check does for each downloaded message:
//   assistant_bench MESSAGES RULES FOLDER   prints "seconds" for storing MESSAGES messages in
//                                           FOLDER, each first run through RULES assistants
// The assistants search every kind of field (subject, addresses, body, all headers, one
// header by name), with and without case, and none fires, so that every message meets all
// of them; the last one would move a message to another mailbox.
#include "automation/program_assistants.h"
#include "mime/message.h"
#include "store/mail_store.h"
#include "store/store_message_object.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

using namespace kiv;

// Assistants that store only through the mail store, as the program's do.
class StoreActions : public AssistantActions {
public:
    explicit StoreActions(MailStore& store) : store_(store) {}
    StoreResult Store(TmsMessage& message, const QString& mailbox, const StoreOptions& options) override
    {
        return StoreMessage(store_, message, mailbox, options);
    }
    void RunScript(const QString&, TmsMessage&, bool) override {}
    void Log(const QString&) override {}

private:
    MailStore& store_;
};

QByteArray Message(int n)
{
    QByteArray body;
    for (int line = 0; line < 30; ++line)
        body += "Line " + QByteArray::number(line) + " of message " + QByteArray::number(n) +
                ", with some ordinary words to search through.\r\n";
    return "From: Sender " + QByteArray::number(n % 97) + " <sender" + QByteArray::number(n % 97) +
           "@example.test>\r\nTo: Reader <reader@example.test>, other@example.test\r\nCc: copy@example.test\r\n"
           "Subject: Report number " + QByteArray::number(n) + "\r\nDate: Sun, 13 Dec 2026 12:00:00 +0000\r\n"
           "Message-ID: <" + QByteArray::number(n) + "@example.test>\r\nX-Mailer: Bench\r\nX-Account: Main\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" + body;
}

std::vector<TFilter> Rules(int count)
{
    static const char* const kHeaders[] = {"subject", "from", "to", "cc", "%body%", "%headers%", "X-Mailer", "Reply-To"};
    std::vector<TFilter> rules;
    for (int i = 0; i < count; ++i) {
        TFilter rule;
        rule.SearchText = QStringLiteral("no such text %1").arg(i);
        rule.Header = QString::fromLatin1(kHeaders[i % std::size(kHeaders)]);
        rule.Action = QStringLiteral("move");
        rule.Target = QStringLiteral("Elsewhere");
        rule.CaseSensitive = i % 3 == 0;
        rules.push_back(rule);
    }
    return rules;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MESSAGES RULES FOLDER\n", argv[0]);
        return 2;
    }
    const int messageCount = std::atoi(argv[1]);
    const int ruleCount = std::atoi(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);

    std::vector<TmsMessage> messages(static_cast<size_t>(messageCount));
    for (int n = 0; n < messageCount; ++n)
        messages[static_cast<size_t>(n)].LoadFromBytes(Message(n));  // done by the worker, not timed

    StoreSettings settings;
    settings.mailFolder = folder;
    MailStore store(settings);
    StoreActions actions(store);
    ProgramAssistants assistants(folder + QStringLiteral("/filters.ini"), QStringLiteral("KivMail"), actions);
    for (const TFilter& rule : Rules(ruleCount))
        assistants.lists().Add(true, rule);
    StoreOptions options;
    options.tag = true;
    options.holdCounts = true;

    QElapsedTimer timer;
    timer.start();
    for (TmsMessage& message : messages) {
        if (assistants.FilterMessage(message, true, QStringLiteral("Main")))
            StoreMessage(store, message, QStringLiteral("In"), options);
    }
    store.ReleaseHeldCounts();
    std::printf("%.6f\n", static_cast<double>(timer.nsecsElapsed()) / 1e9);
    return 0;
}
