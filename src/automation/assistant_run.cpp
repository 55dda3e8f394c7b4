/*
 * Compiles assistants into a form ready for matching and runs them over messages. CompileFilter
 * maps a TFilter's header and action words to enums and folds its texts when case does not matter.
 * AssistantRun compiles a whole list once and gives the filters that search the same part of a
 * message one shared text slot. FilterMessage tests the filters in order through a FieldTexts
 * cache, performs each one that fires and stops at the first action that returns false. Storing,
 * logging and scripts go through the AssistantActions the caller passes in.
 */
#include "automation/assistant_run.h"

#include "mime/header_routines.h"
#include "mime/message.h"
#include "transfer/prepare_queued.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace kiv {
namespace {

using Field = CompiledFilter::Field;
using Action = CompiledFilter::Action;

const QString kListSeparator = QStringLiteral(", ");
const QString kCrLf = QStringLiteral("\r\n");

Field FieldOf(const QString& header)
{
    // Header names are folded before lookup, so "Subject" and "SUBJECT" both give Subject; any
    // name not listed is Other and is searched in its own header lines.
    static const QHash<QString, Field> fields{
        {QStringLiteral("subject"), Field::Subject}, {QStringLiteral("to"), Field::To},
        {QStringLiteral("cc"), Field::Cc},           {QStringLiteral("from"), Field::From},
        {QStringLiteral("%body%"), Field::Body},     {QStringLiteral("%headers%"), Field::Headers}};
    return fields.value(FoldAsciiCase(header), Field::Other);
}

Action ActionOf(const QString& action)
{
    static const QHash<QString, Action> actions{
        {QStringLiteral("copy"), Action::Copy},       {QStringLiteral("move"), Action::Move},
        {QStringLiteral("mark"), Action::Mark},       {QStringLiteral("account"), Action::Account},
        {QStringLiteral("script"), Action::Script},   {QStringLiteral("stop"), Action::Stop}};
    // Unknown or empty action words give None, which Perform treats as going on.
    return actions.value(TrimmedFolded(action), Action::None);
}

QString AddressText(const TmsMailAddress& address)
{
    if (address.Name.isEmpty())
        return address.Address;
    return QLatin1Char('"') + address.Name + QStringLiteral("\" <") + address.Address + QLatin1Char('>');
}

QString AddressListText(const TmsAddressList& list)
{
    QString text;
    for (const TmsMailAddress& address : list)
        text += AddressText(address) + kListSeparator;
    return text;
}

template <typename Lines>
QString LinesText(const Lines& lines)
{
    // The final length is counted first so the text is built with one allocation; every line ends
    // in CRLF, the last one too.
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + kCrLf.size();
    QString text;
    text.reserve(size);
    for (const QString& line : lines)
        text += line + kCrLf;
    return text;
}

QString FieldText(const TmsMessage& message, const CompiledFilter& filter)
{
    switch (filter.field) {
    case Field::Subject: return message.Subject;
    case Field::To: return AddressListText(message.Recipients);
    case Field::Cc: return AddressListText(message.CC);
    case Field::From: return AddressText(message.Sender);
    case Field::Body: return LinesText(message.Body);
    case Field::Headers: return LinesText(message.Headers);
    // For other headers, all lines of that name are joined and trimmed, so a missing header gives
    // empty text.
    case Field::Other: return TrimmedText(LinesText(GetHeaderList(message.Headers, filter.headerName)));
    }
    return {};
}

// The texts the assistants search in one message, each made once, as it is and folded: a run
// of many assistants over the same few fields searches, it does not rebuild. An assistant that
// fires may change the message, so the texts are made again after it.
class FieldTexts {
public:
    FieldTexts(const TmsMessage& message, int slots) : message_(message), raw_(size_t(slots)), folded_(size_t(slots)) {}

    const QString& Of(const CompiledFilter& filter)
    {
        // Slots fill on first use: the raw text once, and the folded text only when a
        // case-insensitive filter asks for it.
        std::optional<QString>& raw = raw_[size_t(filter.fieldSlot)];
        if (!raw)
            raw = FieldText(message_, filter);
        if (filter.caseSensitive)
            return *raw;
        std::optional<QString>& folded = folded_[size_t(filter.fieldSlot)];
        if (!folded)
            folded = FoldAsciiCase(*raw);
        return *folded;
    }
    void Forget()
    {
        // Both caches are cleared so the next filter rebuilds its text from the changed message.
        std::fill(raw_.begin(), raw_.end(), std::nullopt);
        std::fill(folded_.begin(), folded_.end(), std::nullopt);
    }

private:
    const TmsMessage& message_;
    std::vector<std::optional<QString>> raw_;     // by field slot
    std::vector<std::optional<QString>> folded_;
};

bool Matches(FieldTexts& texts, const CompiledFilter& filter)
{
    // An empty search text never matches, so a filter with it and "if not found" always fires.
    if (filter.searchText.isEmpty())
        return false;
    const QString& field = texts.Of(filter);
    return !field.isEmpty() && filter.matcher.indexIn(field) >= 0;
}

// Whether the assistant fires on the message: it is for this account (folded), and its text
// is found (or, for "if not found", not found).
bool Fires(FieldTexts& texts, const CompiledFilter& filter, const QString& foldedAccount)
{
    // filter.account is either empty, meaning any account, or already folded by CompileFilter, so
    // one comparison decides.
    if (!filter.account.isEmpty() && foldedAccount != filter.account)
        return false;
    // Found with notFound false fires; not found with notFound true fires.
    return Matches(texts, filter) != filter.notFound;
}

bool HasConvertedAttachment(const TmsMessage& message)
{
    static const QString mark = QStringLiteral("Attachment Converted: \"");
    for (const QString& line : message.Body) {
        if (line.startsWith(mark))
            return true;
    }
    return false;
}

// Appends the message to the target mailbox; a failure is logged and leaves it where it was.
bool StoreCopy(TmsMessage& message, const CompiledFilter& filter, bool incoming, AssistantActions& actions)
{
    StoreOptions options;
    options.tag = incoming;
    options.useAccountPassword = true;
    options.hasAttachments = HasConvertedAttachment(message);
    options.fallbackToIn = false;
    const StoreResult result = actions.Store(message, filter.target, options);
    // The failure goes only to the log; callers see it as the returned false.
    if (!result.ok)
        actions.Log(QStringLiteral("Assistant could not store the message in \"%1\": %2").arg(filter.target, result.error));
    return result.ok;
}

// Marks the message deleted, keeping its other status letters; every Status line goes.
void MarkMoved(TmsMessage& message)
{
    ReplaceHeader(message, QStringLiteral("Status"), QLatin1Char('D') + StatusLetters(message));
}

}  // namespace

CompiledFilter CompileFilter(const TFilter& filter)
{
    CompiledFilter compiled;
    compiled.field = FieldOf(filter.Header);
    compiled.headerName = filter.Header;
    compiled.caseSensitive = filter.CaseSensitive;
    // Folding the search text once here agrees with the folded field texts that FieldTexts gives
    // such filters.
    compiled.searchText = filter.CaseSensitive ? filter.SearchText : FoldAsciiCase(filter.SearchText);
    compiled.matcher.setPattern(compiled.searchText);
    compiled.action = ActionOf(filter.Action);
    compiled.target = filter.Target;
    // An account of only blanks means any account; any other account is stored folded for Fires.
    compiled.account = TrimmedText(filter.Account).isEmpty() ? QString() : FoldAsciiCase(filter.Account);
    compiled.notFound = filter.NotFound;
    return compiled;
}

bool ProcessFilter(TmsMessage& message, const CompiledFilter& filter, const QString& account,
                   bool incoming, AssistantActions& actions)
{
    // Sized fieldSlot + 1 so the slot of this one filter exists in the cache.
    FieldTexts texts(message, filter.fieldSlot + 1);
    if (!Fires(texts, filter, FoldAsciiCase(account)))
        return true;
    return Perform(message, filter, incoming, actions);
}

bool Perform(TmsMessage& message, const CompiledFilter& filter, bool incoming, AssistantActions& actions)
{
    // True lets later filters run on the message; false ends the run for it.
    switch (filter.action) {
    case Action::Copy:
        StoreCopy(message, filter, incoming, actions);
        return true;
    case Action::Move:
        // The message is marked deleted only when the store succeeded, but the run ends either
        // way.
        if (StoreCopy(message, filter, incoming, actions))
            MarkMoved(message);
        return false;
    case Action::Mark:
        ReplaceHeader(message, QStringLiteral("X-Mark"), filter.target);
        return true;
    case Action::Account:
        ReplaceHeader(message, QStringLiteral("X-Account"), filter.target);
        return true;
    case Action::Script:
        actions.RunScript(filter.target, message, incoming);
        // The script may change the message; if its status then holds a d in either case, later
        // filters are skipped.
        return !StatusLetters(message).contains(QLatin1Char('d'), Qt::CaseInsensitive);
    case Action::Stop: return false;
    case Action::None: return true;
    }
    return true;
}

AssistantRun::AssistantRun(const std::vector<TFilter>& filters, bool incoming, AssistantActions& actions)
    : incoming_(incoming), actions_(actions)
{
    // Assistants that search the same part of a message share its text: one slot per part,
    // header names folded as they are matched without regard to case.
    QHash<QString, int> slots;
    filters_.reserve(filters.size());
    for (const TFilter& filter : filters) {
        CompiledFilter compiled = CompileFilter(filter);
        // The key is the field number plus, for Other, the folded header name: filters on "X-Spam"
        // and "x-spam" share one slot, while To and Cc get separate slots.
        const QString part = QString::number(int(compiled.field)) +
                             (compiled.field == Field::Other ? FoldAsciiCase(filter.Header) : QString());
        if (!slots.contains(part))
            slots.insert(part, int(slots.size()));
        compiled.fieldSlot = slots.value(part);
        filters_.push_back(std::move(compiled));
    }
    fieldSlots_ = int(slots.size());
}

bool AssistantRun::FilterMessage(TmsMessage& message, const QString& account)
{
    FieldTexts texts(message, fieldSlots_);
    const QString foldedAccount = FoldAsciiCase(account);
    for (const CompiledFilter& filter : filters_) {
        bool goOn = true;
        if (Fires(texts, filter, foldedAccount)) {
            goOn = Perform(message, filter, incoming_, actions_);
            // The action may have changed the message, so the cached texts are dropped after every
            // fired filter.
            texts.Forget();
        }
        // Runs after every filter, fired or not, and before a stop ends the loop.
        actions_.LetEventsIn();
        if (!goOn)
            return false;
    }
    return true;
}

}  // namespace kiv
