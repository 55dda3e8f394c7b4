/*
 * Holds the five commands that act on one whole message variable, the parameter checks the other
 * message command files share, and the join of every part's command table into one list. Each
 * command checks its words, gets or makes the named message through the run, and then marks it,
 * prints it or hands it to the host. EditMessage alone works on a copy, so turning HTML into plain
 * text for the composer leaves the variable's own message as it was.
 */
#include "automation/message_commands.h"

#include "automation/message_command_parts.h"
#include "automation/message_status.h"
#include "automation/plain_text_body.h"

#include <vector>

namespace kiv {

TmsMessage& OnlyMessageParam(ScriptRun& run, const ScriptParams& params, const QString& name)
{
    // The count is checked before the kind, which reads the first parameter.
    CheckCount(params, 1, name);
    CheckKind(params, 0, VarKind::Message, name);
    return run.CreateMsg(params[0]);
}

void CheckOnlyOne(const ScriptParams& params, const QString& name)
{
    if (params.size() != 1)
        ScriptSyntax(name + QStringLiteral(" needs only 1 parameter"));
}

TmsMessage& StringAndMessageParams(ScriptRun& run, const ScriptParams& params, const QString& name)
{
    CheckCount(params, 2, name);
    CheckKind(params, 0, VarKind::String, name);
    CheckKind(params, 1, VarKind::Message, name);
    // Makes sure the string variable exists for the caller to set; only the message is handed
    // back.
    run.CreateVar(params[0]);
    return run.CreateMsg(params[1]);
}

namespace {

// The composer's test for an HTML text: its type, or "<html>" in one of the first five lines.
bool LooksLikeHtml(TmsMessage& message)
{
    if (message.ContentType() == u"text/html")
        return true;
    // Only the first five lines are looked at, fewer when the body is shorter, and the match
    // ignores case, so "<HTML>" counts too.
    for (qsizetype i = 0; i < 5 && i < message.Body.size(); ++i)
        if (message.Body.at(i).contains(QStringLiteral("<html>"), Qt::CaseInsensitive))
            return true;
    return false;
}

void CreateMessage(ScriptRun& run, const ScriptParams& params)
{
    OnlyMessageParam(run, params, QStringLiteral("CreateMessage"));
}

void DeleteMessage(ScriptRun& run, const ScriptParams& params)
{
    MarkDeleted(OnlyMessageParam(run, params, QStringLiteral("DeleteMessage")));
}

void EncryptMessage(ScriptRun& run, const ScriptParams& params)
{
    MarkForEncryption(OnlyMessageParam(run, params, QStringLiteral("EncryptMessage")));
}

void PrintMessage(ScriptRun& run, const ScriptParams& params)
{
    run.host().PrintMessage(OnlyMessageParam(run, params, QStringLiteral("PrintMessage")));
}

// The composer gets the text of an HTML message as plain text.
void EditMessage(ScriptRun& run, const ScriptParams& params)
{
    const QString name = QStringLiteral("EditMessage");
    CheckOnlyOne(params, name);
    CheckKind(params, 0, VarKind::Message, name);
    TmsMessage edited = run.CreateMsg(params[0]);
    if (LooksLikeHtml(edited)) {
        edited.Body = PlainTextBody(edited.Body);
        edited.SetContentType(QStringLiteral("text/plain"));
    }
    run.host().EditMessage(edited);
}

const ScriptCommand kCommands[] = {
    {"createmessage", CreateMessage},
    {"deletemessage", DeleteMessage},
    {"encryptmessage", EncryptMessage},
    {"printmessage", PrintMessage},
    {"editmessage", EditMessage},
};

}  // namespace

std::span<const ScriptCommand> MessageObjectCommands() { return kCommands; }

std::span<const ScriptCommand> MessageCommands()
{
    // Built once on the first call by appending the parts in this order; a word that appears in
    // two parts is kept twice, not merged.
    static const std::vector<ScriptCommand> all = [] {
        std::vector<ScriptCommand> commands;
        for (std::span<const ScriptCommand> part : {MessageObjectCommands(), MessageFileCommands(), HeaderCommands(),
                                                    BodyCommands(), AccountCommands(), SendCommands()})
            commands.insert(commands.end(), part.begin(), part.end());
        return commands;
    }();
    return all;
}

}  // namespace kiv
