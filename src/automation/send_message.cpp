#include "automation/message_command_parts.h"
#include "automation/script_store.h"
#include "common/comma_text.h"
#include "common/ini_file.h"
#include "store/private_headers.h"
#include "transfer/dialogue_runner.h"
#include "transfer/message_identity.h"
#include "transfer/prepare_queued.h"
#include "transfer/send_dialogue.h"

#include <QDateTime>
#include <QThread>

namespace kiv {
namespace {

// The one message of a script's send, as the SMTP dialogue asks for it; what became of it.
class ScriptSendHost : public SendHost {
public:
    ScriptSendHost(OutgoingItem item, const ScriptRun& run) : item_(std::move(item)), run_(run) {}

    std::optional<OutgoingItem> Next() override
    {
        if (taken_)
            return std::nullopt;
        taken_ = true;
        return std::move(item_);
    }
    bool Progress(int, int, qint64) override { return !run_.abort; }
    void Report(const DialogueEvent& event) override { sent_ = sent_ || event.kind == DialogueEvent::Kind::Sent; }

    bool sent() const { return sent_; }

private:
    OutgoingItem item_;
    const ScriptRun& run_;
    bool taken_ = false;
    bool sent_ = false;
};

// Speaks SMTP until the message is sent or refused. On a worker the run meanwhile serves the
// window's events (and the dialogue's calls) and stops the dialogue when the user stops the
// run; the UI thread never blocks on the worker.
bool Deliver(ScriptRun& run, const SmtpRoute& route, const TmsMessage& message, int timeOut)
{
    QObject context;
    ScriptSendHost inner({0, route, message}, run);
    UiThreadSendHost host(&context, inner);
    const auto dialogue = std::make_shared<SmtpDialogue>(timeOut);
    bool done = false;
    DialogueRunner runner(&context, run.environment().smtpOnWorker ? DialogueRunner::Mode::Thread
                                                                   : DialogueRunner::Mode::Direct);
    runner.Start([dialogue, &host] { dialogue->Run(host); }, [&done] { done = true; });
    while (!done) {
        if (run.host().ProcessEvents()) {
            run.abort = true;  // the engine ends the run after this line
            dialogue->Stop();
        }
        if (!done)
            QThread::msleep(5);
    }
    return inner.sent();
}

// The message as it goes on the wire: without the program's own lines.
TmsMessage WireCopy(const TmsMessage& message)
{
    TmsMessage wire = message;
    RemovePrivateHeaders(wire);
    return wire;
}

// Blind copies noted in "X-Bcc:" lines join the list; the lines go, with one "X-Account:"
// and one "X-SMTP:" line.
QStringList TakeBlindCopies(TmsMessage& message)
{
    const QStringList addresses = GetHeaderList(message.Headers, ToQString(kBccHeader));
    DeleteAllHeaders(message.Headers, ToQString(kBccHeader));
    DeleteHeader(message.Headers, ToQString(kAccountHeader));
    DeleteHeader(message.Headers, ToQString(kSmtpHeader));
    for (const QString& address : addresses)
        message.BCC.AddAddress(address, QString());
    return addresses;
}

// Attached files are named by lines of the text instead, the parts of an HTML text
// ("_alt.") stay attached. True when a line was added.
bool NameAttachmentsInText(TmsMessage& message)
{
    TmsAttList alternatives;
    const qsizetype before = message.Body.size();
    for (const TmsAttItem& item : message.Attachments) {
        if (FileNamePart(item.FileName).startsWith(QStringLiteral("_alt."), Qt::CaseInsensitive))
            alternatives.Add(item);
        else
            message.Body.append(ToQString(kAttachmentLinePrefix) + item.FileName + u'"');
    }
    message.Attachments = alternatives;
    return message.Body.size() > before;
}

// The copy in Sent, or in Out when the message did not go: read, sent by a script. The
// message's own status lines give way to that one, which readers would otherwise not see.
void FileCopy(ScriptRun& run, TmsMessage& message, const QStringList& blindCopies, bool sent)
{
    message.Headers.append(ToQString(kBccHeader) + u' ' + ToCommaText(blindCopies));
    StoreOptions options;
    options.hasAttachments = NameAttachmentsInText(message);
    TmsMessage copy = message;
    DeleteAllHeaders(copy.Headers, ToQString(kStatusHeader));
    const QByteArray text = ToBytes(kUnknownSender) + ' ' + FormatDate(QString(), QDateTime::currentDateTime()).toUtf8()
                            + "\r\nStatus: RS\r\n" + copy.SaveToMailboxBytes();
    ScriptStore store(run.environment());
    const StoreResult stored = store.get().StoreMessage(text, sent ? QStringLiteral("Sent") : QStringLiteral("Out"), options);
    if (!stored.ok)
        run.host().Log(2, QStringLiteral("SCRIPT: ") + stored.error.toHtmlEscaped());
}

struct ProgramSendSettings {
    QString defaultServer;
    int timeOut = 0;
};

ProgramSendSettings ReadSendSettings(const ScriptEnvironment& environment)
{
    const IniFile ini = IniFile::Load(environment.settingsFile);
    return {ini.ReadString(QStringLiteral("Mail"), QStringLiteral("SMTP"), QString()),
            ini.ReadInteger(QStringLiteral("Program"), QStringLiteral("TimeOut"), 0)};
}

// Sends at once through the current account's server and files a copy.
void SendMessageCommand(ScriptRun& run, const ScriptParams& params)
{
    TmsMessage& message = OnlyMessageParam(run, params, QStringLiteral("SendMessage"));
    const QStringList blindCopies = TakeBlindCopies(message);
    EnsureDateAndMessageId(message);  // the filed copy names the message as it went
    const ProgramSendSettings settings = ReadSendSettings(run.environment());
    const std::optional<Account> account = AccountsFile(run.environment().accountsFile).Read(run.currentAccount);
    const RouteChoice choice = ChooseRoute(QString(), account, settings.defaultServer);
    const QString server = choice.route ? choice.route->HostText().toHtmlEscaped() : QString();
    ScriptHost& host = run.host();
    host.DialUp();
    host.Log(1, QStringLiteral("SCRIPT: Sending mail via ") + server + QStringLiteral(" SMTP server"));
    const bool sent = choice.route && Deliver(run, *choice.route, WireCopy(message), settings.timeOut);
    if (!sent) {
        host.Log(2, QStringLiteral("SCRIPT: Could not connect to ") + server + QStringLiteral(" SMTP server<br>"));
        run.SetError(1310, QStringLiteral("Sending message failed"));
    }
    host.HangUp();
    host.Log(0, QString());
    FileCopy(run, message, blindCopies, sent);
}

const ScriptCommand kCommands[] = {
    {"sendmessage", SendMessageCommand},
};

}  // namespace

std::span<const ScriptCommand> SendCommands() { return kCommands; }

}  // namespace kiv
