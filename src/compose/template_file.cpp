/*
 * Reads, writes and applies message templates. In a template file, the lines before a "%body%"
 * line carry directives for the address fields, subject, account, signature and HTML, and the
 * lines after it are the body. ParseTemplate reads such lines into a TemplateFile, and
 * TemplateBytes writes a TemplateContent back in the same form. PlanTemplateInsertion reads a file
 * and works out what the composer takes from it. It matches the account and signature names
 * against the target's lists and expands placeholders in the body.
 */
#include "compose/template_file.h"

#include "common/text_file.h"
#include "compose/named_text_files.h"

#include <QFileInfo>
#include <array>

namespace kiv {

namespace {

enum class Directive { To, Cc, Bcc, Subject, Account, Sig, Html };

struct DirectiveName {
    QLatin1StringView text;
    Directive directive;
};

constexpr std::array<DirectiveName, 7> kDirectives{{
    {QLatin1StringView("%to%:"), Directive::To},
    {QLatin1StringView("%cc%:"), Directive::Cc},
    {QLatin1StringView("%bcc%:"), Directive::Bcc},
    {QLatin1StringView("%subject%:"), Directive::Subject},
    {QLatin1StringView("%account%:"), Directive::Account},
    {QLatin1StringView("%sig%:"), Directive::Sig},
    {QLatin1StringView("%html%"), Directive::Html},
}};

constexpr QLatin1StringView kBody("%body%");

// Applies the directive that comes first in a header line, if any.
void ApplyHeaderLine(const QString& line, TemplateFile& file)
{
    const DirectiveName* first = nullptr;
    // firstAt starts at the line length, so any directive found beats it and the earliest position
    // in the line wins.
    qsizetype firstAt = line.size();
    for (const DirectiveName& name : kDirectives) {
        const qsizetype at = line.indexOf(name.text, 0, Qt::CaseInsensitive);
        if (at >= 0 && at < firstAt) {
            first = &name;
            firstAt = at;
        }
    }
    if (!first)
        return;
    // The value is everything after the directive, untrimmed, and text before the directive is
    // ignored. "x %subject%: Hi" gives " Hi", and "%html%" takes no value.
    const QString value = line.mid(firstAt + first->text.size());
    switch (first->directive) {
    // Address directives accumulate over several lines, while subject, account and signature keep
    // the last line's value.
    case Directive::To: file.to.append(value); break;
    case Directive::Cc: file.cc.append(value); break;
    case Directive::Bcc: file.bcc.append(value); break;
    case Directive::Subject: file.subject = value; break;
    case Directive::Account: file.account = value; break;
    case Directive::Sig: file.signature = value; break;
    case Directive::Html: file.html = true; break;
    }
}

// A field of one address or more per line, on one line.
QString JoinedAddresses(const QString& field)
{
    QStringList parts;
    // Blank lines are dropped, so an address field spread over several lines becomes a single
    // directive line.
    for (const QString& line : SplitLines(field)) {
        if (!line.trimmed().isEmpty())
            parts.append(line.trimmed());
    }
    return parts.join(QStringLiteral(", "));
}

QString OneLine(QString value)
{
    // A line break inside a value would split it into a new template line, so breaks become
    // spaces.
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

// The list's own spelling of a name, compared without regard to case.
std::optional<QString> FindInList(const QStringList& list, const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    for (const QString& entry : list) {
        if (entry.compare(*name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

}  // namespace

TemplateFile ParseTemplate(const QStringList& lines)
{
    TemplateFile file;
    qsizetype bodyLine = -1;
    // Only the first line that contains "%body%" anywhere counts as the marker.
    for (qsizetype i = 0; i < lines.size() && bodyLine < 0; ++i) {
        if (lines.at(i).contains(kBody))
            bodyLine = i;
    }
    // A template without the marker is all body, with no directives.
    if (bodyLine < 0) {
        file.body = lines;
        return file;
    }
    for (qsizetype i = 0; i < bodyLine; ++i)
        ApplyHeaderLine(lines.at(i), file);
    // The marker line itself is dropped, including any text beside the marker.
    file.body = lines.mid(bodyLine + 1);
    return file;
}

std::optional<TemplateFile> ReadTemplateFile(const QString& path)
{
    const TextFileRead read = ReadTextFile(path);
    if (!read.exists)
        return std::nullopt;
    return ParseTemplate(SplitLines(read.text));
}

QByteArray TemplateBytes(const TemplateContent& content)
{
    QStringList lines;
    const std::pair<const char*, const QString*> addresses[] = {
        {"%to%:", &content.to}, {"%cc%:", &content.cc}, {"%bcc%:", &content.bcc}};
    for (const auto& [directive, field] : addresses) {
        const QString joined = JoinedAddresses(*field);
        // Empty fields write no line, so they read back empty.
        if (!joined.isEmpty())
            lines.append(QLatin1StringView(directive) + joined);
    }
    const std::pair<const char*, const QString*> values[] = {
        {"%subject%:", &content.subject}, {"%account%:", &content.account}, {"%sig%:", &content.signature}};
    for (const auto& [directive, value] : values) {
        if (!value->isEmpty())
            lines.append(QLatin1StringView(directive) + OneLine(*value));
    }
    if (content.styled)
        lines.append(QStringLiteral("%html%"));
    // The marker is always written, even for an empty body, so every line after it reads back as
    // body.
    lines.append(kBody);
    lines.append(SplitLines(content.body));
    return JoinLinesCrLf(lines);
}

TemplateSaveCheck CheckTemplateName(const QString& templatesFolder, const QString& name)
{
    const std::optional<QString> path = TextFilePath(templatesFolder, name);
    if (!path)
        return TemplateSaveCheck::InvalidName;
    // An invalid name is reported before the folder is looked at; otherwise the result tells an
    // existing file from a new one.
    return QFileInfo::exists(*path) ? TemplateSaveCheck::Exists : TemplateSaveCheck::New;
}

bool SaveTemplate(const QString& templatesFolder, const QString& name, const TemplateContent& content,
                  QString* error)
{
    return WriteNamedTextFile(templatesFolder, name, TemplateBytes(content), error);
}

std::optional<TemplateInsertion> PlanTemplateInsertion(const QString& path, const TemplateTarget& target,
                                                       const PlaceholderContext& placeholders)
{
    const std::optional<TemplateFile> file = ReadTemplateFile(path);
    if (!file)
        return std::nullopt;
    TemplateInsertion insertion;
    // When the target keeps its fields, no header values are taken and the insertion's fields stay
    // empty.
    insertion.clearAddressFields = !target.fieldsKept;
    insertion.clearEditor = !target.bodyKept;
    if (!target.fieldsKept) {
        insertion.to = file->to;
        insertion.cc = file->cc;
        insertion.bcc = file->bcc;
        insertion.subject = file->subject;
        // A name missing from the target's list gives nullopt; otherwise the list's own spelling
        // is used.
        insertion.account = FindInList(target.accountNames, file->account);
        insertion.signature = FindInList(target.signatureNames, file->signature);
    }
    // The HTML flag is taken even when the fields are kept.
    insertion.html = file->html;
    // A trailing line end keeps an empty last line of the body through the expansion.
    const bool severalLines = file->body.size() > 1;
    QString body = file->body.join(u'\n');
    if (severalLines)
        body += u'\n';
    // A matched template account decides the account used for expansion; otherwise the target's
    // account does.
    insertion.body = ExpandPlaceholders(placeholders, insertion.account.value_or(target.account), body,
                                        target.sender, {}, {}, target.sent, target.from);
    // Body lines "Hi" and "" join to "Hi\n", are expanded as "Hi\n\n", and become "Hi\n" again
    // after the chop.
    if (severalLines)
        insertion.body.chop(1);
    return insertion;
}

}  // namespace kiv
