/*
 * Runs the "mbox" tool verbs against one .mbx file. RunMboxTool checks the verb and argument
 * count, turns the path into a mailbox location plus store settings, then dispatches to the verb.
 * Append goes straight to the mail store. Every other verb first needs the file to exist, then
 * takes the mailbox lock (write for reindex and compress, read otherwise) and continues only once
 * MailboxReady accepts it. Results go to `out` and errors to `err`, prefixed with the tool name.
 * Exit codes are 0 for success, 1 for failure and 2 for a usage or path error.
 */
#include "store/tool/mbox_tool.h"

#include "store/deletion_list.h"
#include "store/index_file.h"
#include "store/mail_store.h"
#include "store/mailbox_file.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_text.h"
#include "store/private_headers.h"
#include "store/recovery.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unordered_set>

namespace kiv {
namespace {

// Settings whose mail folder is the file's directory, paired with the mailbox resolved in that
// directory.
struct Target {
    StoreSettings settings;
    MailboxLocation box;
};

// Resolves by directory and base name, so "/m/Work.MBX" gives folder "/m" and name "Work". The
// suffix is compared without regard to case.
std::optional<Target> TargetOf(const QString& file, QTextStream& err)
{
    const QFileInfo info(file);
    QString error;
    std::optional<MailboxLocation> box = MailboxLocation::Resolve(info.absolutePath(), info.completeBaseName(), &error);
    // When resolution fails, its own error is printed; only a resolved box with another suffix
    // gets the "not a .mbx file" message.
    if (!box || info.suffix().compare(QLatin1String("mbx"), Qt::CaseInsensitive) != 0) {
        err << "kivmail-tool: " << (box ? QStringLiteral("%1 is not a .mbx file").arg(file) : error) << "\n";
        return std::nullopt;
    }
    StoreSettings settings;
    settings.mailFolder = info.absolutePath();
    return Target{settings, *box};
}

// Accepts only an existing regular file; append is dispatched before this check.
bool RequireFile(const Target& target, QTextStream& err)
{
    if (QFileInfo(target.box.mbx()).isFile())
        return true;
    err << "kivmail-tool: no mailbox file " << target.box.mbx() << "\n";
    return false;
}

QString FieldOf(const QByteArray& header, const char* name, const HeaderDecoder& decoder)
{
    return SingleLineText(decoder.decodeText(HeaderValue(name, QByteArrayView(header))));
}

// Prints one tab-separated line per scanned message. If a number is on the deletion list and its
// Status letters lack the deleted letter, that letter is added, so pending deletions show before
// compress writes them.
int List(const Target& target, QTextStream& out, QTextStream& err)
{
    const std::vector<int> numbers = ReadDeletionList(target.box.deletions());
    const std::unordered_set<int> deleted(numbers.begin(), numbers.end());
    const HeaderDecoder decoder = HeaderDecoder::Default();
    QString error;
    const bool ok = MailboxScanner::Scan(target.box.mbx(), [&](const ScannedMessage& m) {
        QString letters = FieldOf(m.header, "Status:", decoder);
        if (deleted.count(m.number) && !HasStatusLetter(letters, status::kDeleted))
            letters += QLatin1Char(status::kDeleted);
        out << m.number << '\t' << m.offset << '\t' << m.length << '\t' << letters << '\t'
            << FieldOf(m.header, "From:", decoder) << '\t' << FieldOf(m.header, "Subject:", decoder) << '\n';
        // Returning true lets the scan go on to the next message.
        return true;
    }, &error);
    if (!ok)
        err << "kivmail-tool: " << error << "\n";
    return ok ? 0 : 1;
}

// Text that is not a number skips the read and gets the same "no message" error as a number with
// no message.
int Show(const Target& target, const QString& numberText, QTextStream& out, QTextStream& err)
{
    bool isNumber = false;
    const int number = numberText.toInt(&isNumber);
    const std::optional<QByteArray> bytes = isNumber ? ReadMessageByNumber(target.box.mbx(), number) : std::nullopt;
    if (!bytes) {
        err << "kivmail-tool: no message " << numberText << " in " << target.box.mbx() << "\n";
        return 1;
    }
    // Flushing first makes anything buffered in `out` come out before the raw bytes written
    // straight to stdout.
    out.flush();
    // A short write counts as failure and gives exit code 1.
    return std::fwrite(bytes->constData(), 1, static_cast<size_t>(bytes->size()), stdout) ==
                   static_cast<size_t>(bytes->size())
               ? 0
               : 1;
}

int Append(const Target& target, QTextStream& out, QTextStream& err)
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        err << "kivmail-tool: cannot read stdin\n";
        return 1;
    }
    const QByteArray text = input.readAll();
    // Input that is empty or only whitespace is refused before any store is opened.
    if (QByteArrayView(text).trimmed().isEmpty()) {
        err << "kivmail-tool: no message on stdin\n";
        return 1;
    }
    MailStore store(target.settings);
    StoreOptions options;
    options.fallbackToIn = false;
    // With fallbackToIn off, a failed store is reported with its error and exit code 1.
    const StoreResult result = store.StoreMessage(text, target.box.name(), options);
    if (!result.ok) {
        err << "kivmail-tool: " << result.error << "\n";
        return 1;
    }
    out << result.offset << '\t' << result.length << '\n';
    return 0;
}

int Reindex(const Target& target, QTextStream& out, QTextStream& err)
{
    IndexFormat format;
    const MailboxIndex index = *RebuildIndex(target.box, format, false);  // nothing stops it
    QString error;
    if (!SaveIndex(target.box, index, format, false, false, &error)) {
        err << "kivmail-tool: " << error << "\n";
        return 1;
    }
    // The count printed is the number of items in the saved index.
    out << index.items.size() << '\n';
    return 0;
}

int Compress(const Target& target, QTextStream& out, QTextStream& err)
{
    const CompressResult result = CompressMailbox(target.box);
    if (!result.ok) {
        err << "kivmail-tool: " << result.error << "\n";
        return 1;
    }
    out << result.kept << " kept, " << result.removed << " removed\n";
    return 0;
}

}  // namespace

int RunMboxTool(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString verb = args.value(0);
    const bool known = QStringList{"list", "show", "append", "reindex", "compress"}.contains(verb);
    // "show" needs the message number as a third argument. So ["show", "a.mbx"] has 2 entries
    // where 3 are wanted and prints the usage.
    const qsizetype wanted = verb == QLatin1String("show") ? 3 : 2;
    if (!known || args.size() != wanted) {
        err << "kivmail-tool: usage:\n" << kMboxCommand.usage;
        return 2;
    }
    const std::optional<Target> target = TargetOf(args[1], err);
    if (!target)
        return 2;
    // Append runs without the existence check and without the lock taken below.
    if (verb == QLatin1String("append"))
        return Append(*target, out, err);
    if (!RequireFile(*target, err))
        return 1;
    // Every command that reads the mailbox holds its lock throughout, and first undoes what
    // a writer that died left behind.
    const LockUse use = verb == QLatin1String("reindex") || verb == QLatin1String("compress") ? LockUse::Write
                                                                                               : LockUse::Read;
    // The lock lives until this function returns, so it covers the whole verb dispatched below.
    const std::unique_ptr<MailboxLock> lock = LockMailbox(target->box);
    if (!MailboxReady(*lock, use)) {
        err << "kivmail-tool: " << lock->error() << "\n";
        return 1;
    }
    if (verb == QLatin1String("list"))
        return List(*target, out, err);
    if (verb == QLatin1String("show"))
        return Show(*target, args[2], out, err);
    if (verb == QLatin1String("reindex"))
        return Reindex(*target, out, err);
    return Compress(*target, out, err);
}

}  // namespace kiv
