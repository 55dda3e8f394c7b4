#include "automation/message_command_parts.h"
#include "automation/script_mailbox.h"
#include "automation/selected_messages.h"
#include "automation/value_command_groups.h"
#include "store/bcc_headers.h"
#include "store/mailbox_text.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

namespace kiv {
namespace {

// A message file is read as one message, whatever it holds.
void OpenMessage(ScriptRun& run, const ScriptParams& params)
{
    const QString name = QStringLiteral("OpenMessage");
    CheckCount(params, 2, name);
    CheckKind(params, 0, VarKind::Message, name);
    TmsMessage& message = run.CreateMsg(params[0]);
    const QString path = MailboxFilePath(run, run.GetValue(params[1]));
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else
        FileNotFound(run, path);
    message.LoadFromBytes(PrepMessage(bytes));
    LoadBccHeaders(message);
}

void SaveMessage(ScriptRun& run, const ScriptParams& params)
{
    const QString name = QStringLiteral("SaveMessage");
    CheckCount(params, 2, name);
    CheckKind(params, 0, VarKind::Message, name);
    TmsMessage& message = run.CreateMsg(params[0]);
    const QString path = MailboxFilePath(run, run.GetValue(params[1]));
    if (!StoreScriptMessage(run, message, path))
        run.SetError(1010, QStringLiteral("Could not save to file: ") + QuotedPath(path));
}

void AttachFile(ScriptRun& run, const ScriptParams& params)
{
    const QString name = QStringLiteral("AttachFile");
    CheckCount(params, 2, name);
    CheckKind(params, 0, VarKind::Message, name);
    TmsMessage& message = run.CreateMsg(params[0]);
    const QString path = run.ConvertPath(run.GetValue(params[1]));
    const bool allowed = !run.attachmentPaths.Contains(path) || InsideFolder(path, run.environment().attachFolder);
    if (!allowed || !QFileInfo(path).isFile() || !message.Attachments.AddFile(path)) {
        FileNotFound(run, path);
        return;
    }
    message.Attachments.Items(message.Attachments.Count() - 1).Encoding = TmsAttEncoding::aeBase64;
}

// The block of attachment lines at the end of the text, read from the bottom up. A sender
// may write any path into such a line: lines naming files outside the attachment folder are
// passed over, and the paths given are noted so that file commands keep them to it.
void ReadAttached(ScriptRun& run, const ScriptParams& params)
{
    const TmsMessage& message = StringAndMessageParams(run, params, QStringLiteral("ReadAttached"));
    std::vector<QByteArrayView> lines;
    lines.reserve(message.Body.size());
    for (auto line = message.Body.begin(); line != message.Body.end(); ++line)
        lines.push_back(line.view());
    auto line = lines.rbegin();
    while (line != lines.rend() && line->trimmed().isEmpty())
        ++line;
    QStringList paths;
    for (; line != lines.rend(); ++line) {
        const std::optional<QByteArrayView> path = AttachmentLinePath(*line);
        if (!path)
            break;
        const QString text = QString::fromUtf8(*path);
        const QString file = run.ConvertPath(text);
        if (!InsideFolder(file, run.environment().attachFolder))
            continue;
        run.attachmentPaths.Note(file);
        paths.append(text);
    }
    run.DirectSet(params[0], JoinScriptLines(paths));
}

const ScriptCommand kCommands[] = {
    {"openmessage", OpenMessage},
    {"savemessage", SaveMessage},
    {"attachfile", AttachFile},
    {"readattached", ReadAttached},
};

}  // namespace

std::span<const ScriptCommand> MessageFileCommands() { return kCommands; }

}  // namespace kiv
