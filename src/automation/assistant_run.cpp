#include "automation/assistant_run.h"

#include "mime/header_routines.h"
#include "mime/message.h"
#include "transfer/prepare_queued.h"

#include <QHash>

namespace kiv {
namespace {

using Field = CompiledFilter::Field;
using Action = CompiledFilter::Action;

const QString kListSeparator = QStringLiteral(", ");
const QString kCrLf = QStringLiteral("\r\n");

Field FieldOf(const QString& header)
{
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
    QString text;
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
    case Field::Other: return TrimmedText(LinesText(GetHeaderList(message.Headers, filter.headerName)));
    }
    return {};
}

bool Matches(const TmsMessage& message, const CompiledFilter& filter)
{
    const QString field = FieldText(message, filter);
    if (field.isEmpty() || filter.searchText.isEmpty())
        return false;
    return (filter.caseSensitive ? field : FoldAsciiCase(field)).contains(filter.searchText);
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
    compiled.searchText = filter.CaseSensitive ? filter.SearchText : FoldAsciiCase(filter.SearchText);
    compiled.action = ActionOf(filter.Action);
    compiled.target = filter.Target;
    compiled.account = TrimmedText(filter.Account).isEmpty() ? QString() : FoldAsciiCase(filter.Account);
    compiled.notFound = filter.NotFound;
    return compiled;
}

bool ProcessFilter(TmsMessage& message, const CompiledFilter& filter, const QString& account,
                   bool incoming, AssistantActions& actions)
{
    if (!filter.account.isEmpty() && FoldAsciiCase(account) != filter.account)
        return true;
    if (Matches(message, filter) == filter.notFound)
        return true;
    switch (filter.action) {
    case Action::Copy:
        StoreCopy(message, filter, incoming, actions);
        return true;
    case Action::Move:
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
        return !StatusLetters(message).contains(QLatin1Char('d'), Qt::CaseInsensitive);
    case Action::Stop: return false;
    case Action::None: return true;
    }
    return true;
}

AssistantRun::AssistantRun(const std::vector<TFilter>& filters, bool incoming, AssistantActions& actions)
    : incoming_(incoming), actions_(actions)
{
    filters_.reserve(filters.size());
    for (const TFilter& filter : filters)
        filters_.push_back(CompileFilter(filter));
}

bool AssistantRun::FilterMessage(TmsMessage& message, const QString& account)
{
    for (const CompiledFilter& filter : filters_) {
        const bool goOn = ProcessFilter(message, filter, account, incoming_, actions_);
        actions_.LetEventsIn();
        if (!goOn)
            return false;
    }
    return true;
}

}  // namespace kiv
