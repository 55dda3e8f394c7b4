#pragma once

#include "common/date_time_text.h"
#include "transfer/account.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <optional>

namespace kiv {

// Finds an account by name (without regard to case); nullopt when no section has that name.
using AccountLookup = std::function<std::optional<Account>(const QString& name)>;

// An account lookup that reads accounts.ini at the moment of use.
AccountLookup AccountsFromFile(const QString& accountsPath);

// Bytes read at most from one file named by "%file%:" or "%random%:". A longer file is cut
// at the last line end within the limit.
constexpr qint64 kMaxPlaceholderFileBytes = 1024 * 1024;

// What the expansion needs besides the text: where account values and files come from,
// the clock and the date format in force, and the random source of "%random%:".
struct PlaceholderContext {
    AccountLookup accounts;   // empty: every account value reads as empty
    QString fileFolder;       // relative file names are read from here (the program folder)
    DateTimeText dates;       // the short date format in force
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    QRandomGenerator* random = QRandomGenerator::global();  // seeded once, shared
};

// Fills in the placeholders of a signature, template, reply header or print template.
// Line by line, from left to right and without regard to case:
// - "%random%:\"name\"" becomes one line of that file, chosen at random;
// - "%file%:\"name\"" becomes the whole file: its first line continues the current line,
//   further lines follow as lines of their own, and the text after the closing quote
//   follows the file's last line;
//   a missing file gives its name; without a closing quote the placeholder and the rest of
//   the line go;
// - "%fullname%", "%email%", "%tag%" (the account's values), "%account%", "%time%",
//   "%date%", "%dateandtime%", "%day%", and "%from%", "%sender%", "%sent%", "%subject%",
//   "%to%" (the values passed in) become their values.
// Whatever a placeholder puts in (a value, a file's text) is never examined again. A text
// of one line comes back without a line break; longer texts keep theirs, and their line
// break style.
QString ExpandPlaceholders(const PlaceholderContext& context, const QString& account, const QString& text,
                           const QString& sender = {}, const QString& to = {}, const QString& subject = {},
                           const QString& sent = {}, const QString& from = {});

// What the signature pane's "&Random Line from a File" and "&Contents of a File" insert:
// "%random%:\"name\"" or "%file%:\"name\"", the name without its folder when the file lies in
// the program folder. nullopt for a path holding a double quote, which would end the name early.
enum class FilePlaceholderKind { RandomLine, Contents };
std::optional<QString> FilePlaceholder(FilePlaceholderKind kind, const QString& path, const QString& programFolder);

}  // namespace kiv
