/*
 * Turns stored mailbox text into loadable message text and runs a script on each chosen row. Each
 * message gets a fresh ScriptRun with the message loaded as "%message". After the run, the
 * message's status letters show whether the script marked it deleted. Those messages' numbers are
 * collected and deleted in one call when the loop ends, however it ends.
 */
#include "automation/selected_messages.h"

#include "automation/script_engine.h"
#include "common/text_file.h"
#include "store/bcc_headers.h"
#include "store/mail_store.h"
#include "store/private_headers.h"
#include "transfer/prepare_queued.h"

#include <QScopeGuard>
#include <QSet>

namespace kiv {

namespace {

const QString kMessage = QStringLiteral("%message");

bool IsFromLine(const QByteArray& line) { return line.startsWith("From "); }

// "%message" as the script gets it: blind copies from "X-Bcc:" lines, no deletion mark.
void LoadSelected(TmsMessage& message, QByteArray stored)
{
    message.Clear();
    message.LoadFromBytes(PrepMessage(stored));
    LoadBccHeaders(message);
    QString letters = StatusLetters(message);
    // The deletion letter is cleared before the run, so a deletion mark found afterwards can only
    // come from the script.
    letters.remove(QLatin1Char(status::kDeleted), Qt::CaseInsensitive);
    ReplaceHeader(message, QStringLiteral("Status"), letters);
}

// The rows whose messages carry the numbers leave the list; their numbers go to the ".d" file.
void DeleteNumbered(MailStore& store, const QSet<int>& numbers)
{
    if (numbers.isEmpty())
        return;
    QList<int> rows;
    // Rows are looked up by message number, and all matching rows are removed in one call.
    for (int row = 0; row < int(store.entries().size()); ++row)
        if (numbers.contains(store.entries()[size_t(row)].number))
            rows.append(row);
    store.DeleteMessages(rows, false, false);
}

}  // namespace

QByteArray PrepMessage(const QByteArray& stored)
{
    // Both LF and CRLF endings are accepted; each line is later written back with CRLF.
    QList<QByteArray> lines = stored.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // A final newline would otherwise leave an empty last element.
    if (stored.endsWith('\n'))
        lines.removeLast();
    qsizetype first = 0;
    // The condition keeps at least one line. For example, "\n\nA\n" splits into "", "" and "A",
    // and first becomes 2.
    while (first + 1 < lines.size() && lines[first].isEmpty())
        ++first;
    QByteArray text;
    text.reserve(stored.size() + 16);
    bool inHeaders = true;
    for (qsizetype i = first; i < lines.size(); ++i) {
        // Once the first header end line is seen, inHeaders stays false for the rest of the text.
        inHeaders = inHeaders && !IsHeaderEndLine(lines[i]);
        if (IsFromLine(lines[i])) {
            if (inHeaders)
                continue;
            text += '>';
        }
        text += lines[i] + "\r\n";
    }
    return text;
}

void RunOnSelectedMessages(ScriptEngine& engine, const QString& name, const QList<int>& rows)
{
    MailStore* store = engine.environment().store;
    if (engine.running() || !store || store->entries().empty())
        return;
    const std::optional<QStringList> lines = engine.ReadScript(name);
    if (!lines)
        return;
    engine.host().ShowStatus(QStringLiteral("Press ESC to abort ") + name + QStringLiteral("..."));
    QSet<int> deleted;
    // The guard also runs on the early return when the script stops the run, so deletions from
    // messages already run still happen.
    const auto end = qScopeGuard([&] {
        DeleteNumbered(*store, deleted);
        engine.host().ShowStatus(QString());
    });
    for (int row : rows) {
        const std::optional<QByteArray> stored = store->ReadMessage(row);
        if (!stored)
            continue;
        const int number = store->entries()[size_t(row)].number;
        // A new run for each message means no variables carry over from one message to the next.
        ScriptRun run(engine.host(), engine.environment());
        LoadSelected(run.CreateMsg(kMessage), *stored);
        const bool goOn = engine.ParseScript(run, *lines);
        const TmsMessage* message = run.FindMsg(kMessage);
        if (message && HasStatusLetter(StatusLetters(*message), status::kDeleted))
            deleted.insert(number);
        // A false result skips all remaining rows.
        if (!goOn)
            return;
    }
}

}  // namespace kiv
