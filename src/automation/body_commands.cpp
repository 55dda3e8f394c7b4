/*
 * Script commands that read, replace or extend a message body. Each handler checks its parameters,
 * then works on the Body of the message variable: params[0] for the writers, params[1] for the
 * readers, whose text goes into params[0]. kCommands maps each lower-case command name to its
 * handler for BodyCommands.
 */
#include "automation/message_command_parts.h"
#include "automation/plain_text_body.h"
#include "automation/signature_text.h"

namespace kiv {
namespace {

void AssignBody(ScriptRun& run, const ScriptParams& params)
{
    const QString name = QStringLiteral("AssignBody");
    CheckCount(params, 2, name);
    CheckKind(params, 0, VarKind::Message, name);
    TmsMessage& message = run.CreateMsg(params[0]);
    message.Body = BodyLines::FromText(run.GetValue(params[1]));
}

void ClearBody(ScriptRun& run, const ScriptParams& params)
{
    OnlyMessageParam(run, params, QStringLiteral("ClearBody")).Body.clear();
}

QString BodyText(const BodyLines& body)
{
    // Joins the body lines with CRLF line ends and decodes the bytes as UTF-8 into one script
    // value.
    QByteArray text;
    body.AppendCrLfTo(text);
    return QString::fromUtf8(text);
}

void ReadBody(ScriptRun& run, const ScriptParams& params)
{
    TmsMessage& message = StringAndMessageParams(run, params, QStringLiteral("ReadBody"));
    // An HTML body is turned into plain text first; ReadRawBody skips this and returns the markup
    // as stored.
    const bool html = message.ContentType().toLower().contains(QStringLiteral("text/html"));
    run.DirectSet(params[0], BodyText(html ? PlainTextBody(message.Body) : message.Body));
}

void ReadRawBody(ScriptRun& run, const ScriptParams& params)
{
    const TmsMessage& message = StringAndMessageParams(run, params, QStringLiteral("ReadBody"));
    run.DirectSet(params[0], BodyText(message.Body));
}

void AppendSignature(ScriptRun& run, const ScriptParams& params)
{
    const QString name = QStringLiteral("AppendSignature");
    CheckOnlyOne(params, name);
    CheckKind(params, 0, VarKind::Message, name);
    TmsMessage& message = run.CreateMsg(params[0]);
    const std::optional<QString> signature = SignatureText(run.environment(), run.currentAccount, run.random());
    // Without a signature the body is left unchanged and error 1025 is set.
    if (signature)
        message.Body.append(BodyLines::FromText(*signature));
    else
        run.SetError(1025, QStringLiteral("Signature file not found"));
}

const ScriptCommand kCommands[] = {
    {"assignbody", AssignBody},
    {"clearbody", ClearBody},
    {"readbody", ReadBody},
    {"readrawbody", ReadRawBody},
    {"appendsignature", AppendSignature},
};

}  // namespace

std::span<const ScriptCommand> BodyCommands() { return kCommands; }

}  // namespace kiv
