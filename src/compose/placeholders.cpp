/*
 * Fills in %name% placeholders line by line, and builds the %random%: and %file%: placeholders
 * that the signature pane inserts. ExpandPlaceholders splits the text into lines and passes each
 * line to one shared Expansion. The Expansion finds each '%', matches it against kPlaceholders,
 * and appends either a value or file content to a single output string. The Expansion takes the
 * time once when it is constructed and caches the account lookup and each file read. As a result,
 * every time value in one text shows the same moment, and a file named twice is read once.
 */
#include "compose/placeholders.h"

#include "common/paths.h"
#include "common/text_file.h"
#include "compose/named_text_files.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <array>

namespace kiv {

AccountLookup AccountsFromFile(const QString& accountsPath)
{
    // The path is captured by value, so the lookup does not depend on the caller's string. The
    // accounts file is read again on every call, so changes to it show on the next lookup.
    return [accountsPath](const QString& name) { return AccountsFile(accountsPath).Read(name); };
}

namespace {

enum class Value {
    FullName, Email, Tag, Account, Time, Date, DateAndTime, From, Sender, Sent, Subject, To, Day,
    RandomLine, WholeFile,  // followed by a file name and a closing double quote
};

struct Placeholder {
    QLatin1StringView name;
    Value value;
};

// The opening quote is part of the name, so the file name starts right after the matched text.
constexpr QLatin1StringView kRandom("%random%:\"");
constexpr QLatin1StringView kFile("%file%:\"");

// All names are lower case, which Match relies on when it compares the lowered second character.
// Each name ends in '%' or '"', so no name is a prefix of another, and the order of entries does
// not decide which one matches.
constexpr std::array<Placeholder, 15> kPlaceholders{{
    {kRandom, Value::RandomLine},
    {kFile, Value::WholeFile},
    {QLatin1StringView("%fullname%"), Value::FullName},
    {QLatin1StringView("%email%"), Value::Email},
    {QLatin1StringView("%tag%"), Value::Tag},
    {QLatin1StringView("%account%"), Value::Account},
    {QLatin1StringView("%time%"), Value::Time},
    {QLatin1StringView("%date%"), Value::Date},
    {QLatin1StringView("%dateandtime%"), Value::DateAndTime},
    {QLatin1StringView("%from%"), Value::From},
    {QLatin1StringView("%sender%"), Value::Sender},
    {QLatin1StringView("%sent%"), Value::Sent},
    {QLatin1StringView("%subject%"), Value::Subject},
    {QLatin1StringView("%to%"), Value::To},
    {QLatin1StringView("%day%"), Value::Day},
}};

// Monday comes first because QDate::dayOfWeek gives 1 for Monday through 7 for Sunday, and ValueOf
// subtracts one.
const std::array<QString, 7> kWeekdays{QStringLiteral("Monday"),   QStringLiteral("Tuesday"),
                                       QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                       QStringLiteral("Friday"),   QStringLiteral("Saturday"),
                                       QStringLiteral("Sunday")};

struct MessageValues {
    QString sender, to, subject, sent, from;
};

// One expansion: reads the account and each named file at most once.
class Expansion {
public:
    // If context.now is empty, the system clock is used. The default in PlaceholderContext already
    // sets now, so this covers a function that was deliberately cleared.
    Expansion(const PlaceholderContext& context, const QString& account, MessageValues values, QString lineBreak)
        : context_(context), account_(account), values_(std::move(values)), lineBreak_(std::move(lineBreak)),
          now_(context.now ? context.now() : QDateTime::currentDateTime())
    {
    }

    // Appends the expanded line to `out`; file contents may add line breaks.
    void ExpandLine(QStringView line, QString& out)
    {
        qsizetype i = 0;
        while (i < line.size()) {
            const qsizetype mark = line.indexOf(u'%', i);
            if (mark < 0) {
                out += line.sliced(i);
                return;
            }
            out += line.sliced(i, mark - i);
            // Match sees the rest of the line from the '%', so a placeholder can sit anywhere in
            // the line.
            const Placeholder* found = Match(line.sliced(mark));
            if (!found) {
                // A '%' that starts no known placeholder is copied and the scan resumes after it.
                // Example: "100% %to%" keeps "100% " and still expands %to%.
                out += u'%';
                i = mark + 1;
                continue;
            }
            if (found->value == Value::RandomLine || found->value == Value::WholeFile) {
                const qsizetype nameStart = mark + found->name.size();
                // The search for the closing quote starts after the opening quote, so the name
                // itself cannot contain a double quote.
                const qsizetype close = line.indexOf(u'"', nameStart);
                if (close < 0)
                    return;  // no closing quote: the placeholder and the rest of the line go
                // Example: in `%file%:"a.txt" end`, the name is "a.txt" and i moves past the
                // closing quote, so " end" follows the file's last line.
                const QString name = line.sliced(nameStart, close - nameStart).toString();
                // The inserted text goes to out and i moves on through line, so a placeholder
                // inside a file's text is never expanded.
                out += found->value == Value::RandomLine ? RandomLine(name) : WholeFile(name);
                i = close + 1;
                continue;
            }
            out += ValueOf(found->value);
            i = mark + found->name.size();
        }
    }

private:
    // The placeholder `text` begins with; the second character is compared first, cheaply.
    static const Placeholder* Match(QStringView text)
    {
        // A lone '%' at the end of a line cannot match. Requiring two characters also makes
        // text.at(1) valid.
        if (text.size() < 2)
            return nullptr;
        const QChar second = text.at(1).toLower();
        for (const Placeholder& placeholder : kPlaceholders) {
            if (placeholder.name.at(1) == second && text.startsWith(placeholder.name, Qt::CaseInsensitive))
                return &placeholder;
        }
        return nullptr;
    }

    // The file's lines, or nullopt when it cannot be read.
    const std::optional<QStringList>& FileLines(const QString& name)
    {
        // The cache key is the name as written, so "A.txt" and "a.txt" are read separately. A
        // failed read is cached as nullopt, so it is not tried again in the same expansion.
        auto cached = files_.constFind(name);
        if (cached == files_.cend()) {
            const std::optional<QString> text =
                ReadTextFileLimited(ExpandPath(name, context_.fileFolder), kMaxPlaceholderFileBytes);
            // The iterator from insert points at the new entry. Callers use the returned reference
            // before the next FileLines call, because a later insert may move entries.
            cached = files_.insert(name, text ? std::optional(SplitLines(*text)) : std::nullopt);
        }
        return *cached;
    }

    QString RandomLine(const QString& name)
    {
        const std::optional<QStringList>& lines = FileLines(name);
        // An unreadable file gives its name as written, the same as WholeFile does.
        if (!lines)
            return name;
        // An empty file gives an empty string rather than the name, and it keeps bounded from
        // being called with zero.
        if (lines->isEmpty())
            return {};
        QRandomGenerator* random = context_.random ? context_.random : QRandomGenerator::global();
        // bounded(n) returns 0 to n-1. For example, a file of three lines gives index 0, 1 or 2.
        return lines->at(random->bounded(lines->size()));
    }

    QString WholeFile(const QString& name)
    {
        const std::optional<QStringList>& lines = FileLines(name);
        // The lines are joined with the text's own line-break style. The first line continues the
        // current output line, and later lines become lines of their own.
        return lines ? lines->join(lineBreak_) : name;
    }

    const Account& AccountValues()
    {
        // The lookup runs at most once per Expansion, even when it fails. An empty account name, a
        // missing lookup or a missing account stores a default-constructed Account, and later
        // placeholders read its fields.
        if (!accountValues_) {
            std::optional<Account> found;
            if (!account_.isEmpty() && context_.accounts)
                found = context_.accounts(account_);
            accountValues_ = found.value_or(Account{});
        }
        return *accountValues_;
    }

    // The time is always 24-hour with seconds, for example 14:05:09, whatever the date format.
    // Only Date follows the context's format.
    QString Time() const { return now_.time().toString(QStringLiteral("HH:mm:ss")); }
    QString Date() const { return context_.dates.FormatDate(now_.date()); }

    QString ValueOf(Value value)
    {
        switch (value) {
        case Value::FullName: return AccountValues().fullName;
        case Value::Email: return AccountValues().email;
        case Value::Tag: return AccountValues().tag;
        case Value::Account: return account_;
        case Value::Time: return Time();
        case Value::Date: return Date();
        case Value::DateAndTime: return Date() + u' ' + Time();
        case Value::From: return values_.from;
        case Value::Sender: return values_.sender;
        case Value::Sent: return values_.sent;
        case Value::Subject: return values_.subject;
        case Value::To: return values_.to;
        case Value::Day: return kWeekdays.at(now_.date().dayOfWeek() - 1);
        case Value::RandomLine:
        case Value::WholeFile: break;  // these take a file name: see ExpandLine
        }
        return {};
    }

    const PlaceholderContext& context_;
    const QString account_;
    const MessageValues values_;
    const QString lineBreak_;
    const QDateTime now_;
    std::optional<Account> accountValues_;
    QHash<QString, std::optional<QStringList>> files_;  // by the name as written
};

// A text ending in a lone "\r" counts as ending in a line break too.
bool EndsWithLineBreak(const QString& text)
{
    return text.endsWith(u'\n') || text.endsWith(u'\r');
}

}  // namespace

QString ExpandPlaceholders(const PlaceholderContext& context, const QString& account, const QString& text,
                           const QString& sender, const QString& to, const QString& subject, const QString& sent,
                           const QString& from)
{
    // A single CRLF anywhere makes every break in the output CRLF. Example: "a\r\nb\nc" is joined
    // with "\r\n".
    const QString lineBreak = text.contains(QLatin1StringView("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    Expansion expansion(context, account, {sender, to, subject, sent, from}, lineBreak);
    const QStringList lines = SplitLines(text);
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += lineBreak;
        expansion.ExpandLine(lines.at(i), out);
    }
    // The check looks at the output, so a one-line text whose %file% content added breaks also
    // gets its final break back.
    if (EndsWithLineBreak(text) && out.contains(lineBreak))
        out += lineBreak;
    return out;
}

std::optional<QString> FilePlaceholder(FilePlaceholderKind kind, const QString& path, const QString& programFolder)
{
    if (path.contains(u'"'))
        return std::nullopt;
    const QFileInfo file(path);
    // QDir equality compares the folders, so only a file directly in the program folder loses its
    // folder. A file in a subfolder keeps the path as given.
    const bool inProgramFolder = QDir(file.absolutePath()) == QDir(programFolder);
    const QString name = inProgramFolder ? file.fileName() : path;
    const QLatin1StringView opening = kind == FilePlaceholderKind::RandomLine ? kRandom : kFile;
    // Example: a file directly in the program folder named lines.txt gives `%random%:"lines.txt"`.
    // For a file elsewhere, the whole path goes between the quotes.
    return opening + name + u'"';
}

}  // namespace kiv
