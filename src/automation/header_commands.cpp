/*
 * Implements the script commands that set, read and delete message headers and edit the To, CC and
 * BCC lists, and hands them out as a name-to-handler table through HeaderCommands(). Each handler
 * checks its parameter count and kinds, then gets the message through run.CreateMsg. Header names
 * are lowercased and routed: the address, sender, subject, priority, return-receipt and
 * content-type names go to the message's typed fields, and any other name goes to the free Headers
 * list. Reading goes back the same way, joining multi-valued results with CRLF and passing them
 * through LineNormalised. The address commands are templates over an AddressCommand constant
 * holding a member pointer, so the three lists share one body.
 */
#include "automation/message_command_parts.h"
#include "store/mailbox_text.h"

namespace kiv {
namespace {

// The name a script writes, trimmed, with its colon. A name must be printable ASCII without
// blanks and without a colon other than the last character, or the line would say
// something else than the script meant.
QString HeaderName(ScriptRun& run, const QString& word)
{
    // Only characters 33 to 126 pass, and a colon only as the added or written last one. "X-Tag"
    // becomes "X-Tag:" and passes; "X Tag" fails on the blank (32); an empty word gives ":" with
    // an empty bare part and fails too.
    QString name = run.GetValue(word).trimmed();
    if (!name.endsWith(u':'))
        name += u':';
    // The trailing colon is cut off before the check, so a colon found in `bare` is always one in
    // the middle of the name.
    const QStringView bare = QStringView(name).chopped(1);
    const bool valid = !bare.isEmpty() && std::all_of(bare.begin(), bare.end(), [](QChar c) {
        return c.unicode() > 32 && c.unicode() < 127 && c != u':';
    });
    if (!valid)
        ScriptSyntax(QStringLiteral("Invalid header name: ") + name);
    return name;
}

// The name as a script writes it for reading, trimmed, with its colon.
QString ReadName(ScriptRun& run, const QString& word)
{
    // Unlike HeaderName there is no character check, so reading and deleting accept any name;
    // names outside the typed fields fall through to GetHeader and DeleteHeader.
    QString name = run.GetValue(word).trimmed();
    if (!name.endsWith(u':'))
        name += u':';
    return name;
}

// Expects the name already lowercased and with its colon; nullptr tells callers to try the other
// fields.
TmsAddressList* AddressField(TmsMessage& message, const QString& lowerName)
{
    if (lowerName == u"to:")
        return &message.Recipients;
    if (lowerName == u"cc:")
        return &message.CC;
    if (lowerName == u"bcc:")
        return &message.BCC;
    return nullptr;
}

// Case-insensitive: "lowest", "low", "5" and "4" give low, "high", "highest", "2" and "1" give
// high, and anything else, "3" and empty included, gives normal.
TmsPriority PriorityOf(const QString& value)
{
    const QString lower = value.toLower();
    for (const char* low : {"lowest", "low", "5", "4"})
        if (lower == QLatin1String(low))
            return TmsPriority::ptLow;
    for (const char* high : {"high", "highest", "2", "1"})
        if (lower == QLatin1String(high))
            return TmsPriority::ptHigh;
    return TmsPriority::ptNormal;
}

// An address name adds the whole value as one address with an empty display name. A name outside
// the typed fields is appended as "name value", e.g. "X-Tag:" and "a" give "X-Tag: a", so a
// repeated name adds another line instead of replacing the first.
void SetHeaderValue(TmsMessage& message, const QString& name, const QString& value)
{
    const QString lower = name.toLower();
    if (TmsAddressList* list = AddressField(message, lower))
        list->AddAddress(value, QString());
    else if (lower == u"from:")
        message.Sender = {ExtractName(value).left(kMaxHeaderText), ExtractAddress(value).left(kMaxHeaderText)};
    else if (lower == u"subject:")
        message.Subject = value.left(kMaxHeaderText);
    else if (lower == u"priority:")
        message.Priority = PriorityOf(value);
    else if (lower == u"return-receipt:")
        message.ReturnReceipt = StrToBool(value);
    else if (lower == u"content-type:")
        message.SetContentType(value.left(kMaxHeaderText));
    else
        message.Headers.append(name + u' ' + value);
}

// Only the first line of the value counts, so no value ever starts a line of its own.
void SetHeader(ScriptRun& run, const ScriptParams& params)
{
    const QString command = QStringLiteral("SetHeader");
    CheckCount(params, 3, command);
    CheckKind(params, 0, VarKind::Message, command);
    TmsMessage& message = run.CreateMsg(params[0]);
    const QString name = HeaderName(run, params[1]);
    // value(0) yields an empty string when the value has no lines.
    SetHeaderValue(message, name, ScriptLines(run.GetValue(params[2])).value(0));
}

// "Ann" with "a@b" gives "\"Ann\" <a@b>"; without a name only the address is given.
QString AddressLine(const TmsMailAddress& address)
{
    if (address.Name.isEmpty())
        return address.Address;
    return u'"' + address.Name + QStringLiteral("\" <") + address.Address + u'>';
}

// From yields the sender's address only, without the name. Priority comes out as "5", "1" or "3",
// which PriorityOf reads back to the same priority.
QString HeaderText(TmsMessage& message, const QString& name)
{
    const QString lower = name.toLower();
    if (const TmsAddressList* list = AddressField(message, lower)) {
        QStringList lines;
        for (const TmsMailAddress& address : *list)
            lines.append(AddressLine(address));
        return lines.join(QStringLiteral("\r\n"));
    }
    if (lower == u"from:")
        return message.Sender.Address;
    if (lower == u"subject:")
        return message.Subject;
    if (lower == u"priority:")
        return message.Priority == TmsPriority::ptLow ? QStringLiteral("5")
               : message.Priority == TmsPriority::ptHigh ? QStringLiteral("1")
                                                         : QStringLiteral("3");
    if (lower == u"return-receipt:")
        return BoolToStr(message.ReturnReceipt);
    if (lower == u"content-type:")
        return message.ContentType();
    return GetHeader(message.Headers, name);
}

// Parameter order: the string variable that receives the text, the header name, then the message.
void ReadHeader(ScriptRun& run, const ScriptParams& params)
{
    const QString command = QStringLiteral("ReadHeader");
    CheckCount(params, 3, command);
    CheckKind(params, 0, VarKind::String, command);
    CheckKind(params, 2, VarKind::Message, command);
    TmsMessage& message = run.CreateMsg(params[2]);
    run.DirectSet(params[0], LineNormalised(HeaderText(message, ReadName(run, params[1]))));
}

// Gives only the free Headers list; the typed fields such as Subject or To are not part of it.
void ReadAllHeaders(ScriptRun& run, const ScriptParams& params)
{
    const TmsMessage& message = StringAndMessageParams(run, params, QStringLiteral("ReadAllHeaders"));
    run.DirectSet(params[0], LineNormalised(message.Headers.join(QStringLiteral("\r\n"))));
}

// Here the name comes first and the message second.
void DeleteHeaderCommand(ScriptRun& run, const ScriptParams& params)
{
    const QString command = QStringLiteral("DeleteHeader");
    CheckCount(params, 2, command);
    CheckKind(params, 1, VarKind::Message, command);
    TmsMessage& message = run.CreateMsg(params[1]);
    DeleteHeader(message.Headers, ReadName(run, params[0]));
}

// The recipient lists by command: what they are called and which list of the message.
struct AddressCommand {
    const char* name;
    TmsAddressList TmsMessage::*list;
};
// These are namespace-scope constexpr objects, so their addresses can serve as template arguments
// to the commands below.
constexpr AddressCommand kTo{"To", &TmsMessage::Recipients};
constexpr AddressCommand kCc{"CC", &TmsMessage::CC};
constexpr AddressCommand kBcc{"BCC", &TmsMessage::BCC};

// Each line of the value is one address; a line whose extracted address is blank is skipped.
template <const AddressCommand& field>
void AddAddresses(ScriptRun& run, const ScriptParams& params)
{
    const QString command = QStringLiteral("Add") + QLatin1String(field.name);
    CheckCount(params, 2, command);
    CheckKind(params, 0, VarKind::Message, command);
    TmsAddressList& list = run.CreateMsg(params[0]).*field.list;
    for (const QString& line : ScriptLines(run.GetValue(params[1]))) {
        const QString address = ExtractAddress(line);
        if (!address.trimmed().isEmpty())
            list.AddAddress(address, ExtractName(line));
    }
}

// The message kind is checked here directly so that the error text names the %var form.
template <const AddressCommand& field>
void ClearAddresses(ScriptRun& run, const ScriptParams& params)
{
    const QString command = QStringLiteral("Clear") + QLatin1String(field.name);
    CheckOnlyOne(params, command);
    if (!IsKind(params[0], VarKind::Message))
        ScriptSyntax(QStringLiteral("First parameter for ") + command +
                     QStringLiteral(" has to be a message variable (%var)"));
    (run.CreateMsg(params[0]).*field.list).Clear();
}

// Only the bare addresses are given, while ReadHeader on "To:" also gives display names through
// AddressLine.
template <const AddressCommand& field>
void ReadAddresses(ScriptRun& run, const ScriptParams& params)
{
    const TmsMessage& message = StringAndMessageParams(run, params, QStringLiteral("Read") + QLatin1String(field.name));
    QStringList addresses;
    for (const TmsMailAddress& address : message.*field.list)
        addresses.append(address.Address);
    run.DirectSet(params[0], LineNormalised(addresses.join(QStringLiteral("\r\n"))));
}

// Lookup names are lowercase; "setheader" and "addheader" share one handler and both add.
const ScriptCommand kCommands[] = {
    {"setheader", SetHeader},
    {"addheader", SetHeader},
    {"readheader", ReadHeader},
    {"readallheaders", ReadAllHeaders},
    {"deleteheader", DeleteHeaderCommand},
    {"addto", AddAddresses<kTo>},
    {"addcc", AddAddresses<kCc>},
    {"addbcc", AddAddresses<kBcc>},
    {"clearto", ClearAddresses<kTo>},
    {"clearcc", ClearAddresses<kCc>},
    {"clearbcc", ClearAddresses<kBcc>},
    {"readto", ReadAddresses<kTo>},
    {"readcc", ReadAddresses<kCc>},
    {"readbcc", ReadAddresses<kBcc>},
};

}  // namespace

std::span<const ScriptCommand> HeaderCommands() { return kCommands; }

}  // namespace kiv
