/*
 * Holds the state of one script run: case-insensitive variables kept as parallel name and value
 * lists behind a lower-cased index, message variables the run owns, error variables, per-run
 * password tokens and path lookup against the mail folder. Free helpers parse the language's
 * integers and booleans, split and join script text into lines, and raise the syntax errors that
 * end a run. SetError, in contrast, records a run-time error and lets the run go on.
 */
#include "automation/script_run.h"

#include "mime/header_routines.h"

#include <QDateTime>
#include <QDir>
#include <limits>

namespace kiv {

namespace {

QString Folded(const QString& name) { return name.toLower(); }

// The value of a decimal or hexadecimal digit, -1 for anything else.
int DigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return 10 + c - u'a';
    if (c >= u'A' && c <= u'F')
        return 10 + c - u'A';
    return -1;
}

const char* KindText(VarKind kind)
{
    switch (kind) {
    case VarKind::String: return "a string variable ($var)";
    case VarKind::Integer: return "an integer variable (#var)";
    case VarKind::Boolean: return "a boolean variable (&var)";
    case VarKind::Message: return "a message variable (%var)";
    }
    return "";
}

// Index 0 reads "Parameter" only when the command has exactly one parameter; any index above 1
// reads "Third".
QString Ordinal(int index, int count)
{
    if (index == 0)
        return count == 1 ? QStringLiteral("Parameter") : QStringLiteral("First parameter");
    return index == 1 ? QStringLiteral("Second parameter") : QStringLiteral("Third parameter");
}

}  // namespace

ScriptSyntaxError::ScriptSyntaxError(const QString& text)
    : std::runtime_error(text.toStdString()), text_(text)
{
}

void ScriptSyntax(const QString& text) { throw ScriptSyntaxError(text); }

bool IsKind(const QString& word, VarKind kind)
{
    // The kind is the word's first character: "#Count" is Integer, and an empty word matches no
    // kind.
    return word.startsWith(QChar(char(kind)));
}

bool IsValueVariable(const QString& word)
{
    return IsKind(word, VarKind::String) || IsKind(word, VarKind::Integer) || IsKind(word, VarKind::Boolean);
}

std::optional<qint32> ParseScriptInteger(const QString& text)
{
    // Only spaces are skipped before the sign; a tab there or a blank after the digits makes the
    // text invalid.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    }
    // Nothing after the sign or "$" ("", "-", "$") means no number.
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i].unicode());
        if (d < 0 || d >= base)
            return std::nullopt;
        value = value * base + d;
        // The running value may reach 2147483648 so that -2147483648 parses; anything larger stops
        // at once, which also keeps the 64-bit product from overflowing.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // A positive 2147483648 fails here: "$80000000" is rejected while "-$80000000" gives the
    // smallest qint32.
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

bool StrToBool(const QString& text)
{
    // Only 0, false, off and no, in any case, are false; any other text, the empty one included,
    // is true.
    const QString lower = text.toLower();
    return !(lower == u"0" || lower == u"false" || lower == u"off" || lower == u"no");
}

QString BoolToStr(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

QStringList ScriptLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break, so "a\r\nb" gives two lines, while "a\n\nb" gives a, an empty
        // line and b.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A final break adds no empty last line: "a\n" gives only "a".
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString JoinScriptLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Rewrites any mix of line breaks as CR LF and ends the text with one; an empty text stays empty.
QString LineNormalised(const QString& text) { return JoinScriptLines(ScriptLines(text)); }

ScriptRun::ScriptRun(ScriptHost& host, ScriptEnvironment environment)
    : host_(host), environment_(std::move(environment)), random_(QRandomGenerator::securelySeeded())
{
}

ScriptRun::~ScriptRun() = default;

int ScriptRun::CreateVar(const QString& name)
{
    // Creating an existing name returns its index and keeps its value and the spelling it was
    // first given.
    const int found = FindVar(name);
    if (found >= 0)
        return found;
    names_.append(name);
    values_.append(QString());
    index_.insert(Folded(name), int(names_.size()) - 1);
    return int(names_.size()) - 1;
}

int ScriptRun::FindVar(const QString& name) const { return index_.value(Folded(name), -1); }

const QString& ScriptRun::VarValue(const QString& name) const
{
    const int found = FindVar(name);
    if (found < 0)
        ScriptSyntax(QStringLiteral("Variable not previously declared: ") + name);
    return values_[found];
}

void ScriptRun::DirectSet(const QString& name, const QString& value) { values_[CreateVar(name)] = value; }

QString& ScriptRun::ValueRef(const QString& name) { return values_[CreateVar(name)]; }

void ScriptRun::ClearVariables()
{
    names_.clear();
    values_.clear();
    index_.clear();
}

QString ScriptRun::GetValue(const QString& word) const
{
    return IsValueVariable(word) ? VarValue(word) : ProcessString(word);
}

QString ScriptRun::ProcessString(const QString& word)
{
    const QStringView text = word.startsWith(u'"') ? QStringView(word).mid(1) : QStringView(word);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (text[i] != u'\\' || next.isNull()) {
            result += text[i];
        } else if (next == u'\\' || next == u'"') {
            result += next;
            ++i;
        } else if (next == u'n' || next == u'N') {
            result += QStringLiteral("\r\n");
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

TmsMessage& ScriptRun::CreateMsg(const QString& name)
{
    if (TmsMessage* found = FindMsg(name))
        return *found;
    auto message = std::make_unique<TmsMessage>();
    message->Headers.append(QStringLiteral("Date: ") + FormatDate(QString(), QDateTime::currentDateTime()));
    message->Headers.append(QStringLiteral("Status: U"));
    messages_.push_back({name, std::move(message)});
    return *messages_.back().message;
}

TmsMessage* ScriptRun::FindMsg(const QString& name)
{
    // Message variables are searched one by one with a case-insensitive compare, not through a
    // hash like the value variables.
    for (MessageVariable& variable : messages_)
        if (variable.name.compare(name, Qt::CaseInsensitive) == 0)
            return variable.message.get();
    return nullptr;
}

QStringList ScriptRun::MessageNames() const
{
    QStringList names;
    for (const MessageVariable& variable : messages_)
        names.append(variable.name);
    return names;
}

void ScriptRun::ClearMessages() { messages_.clear(); }

// Fills #ErrorResult, $ErrorResult, #ErrorLine and $ErrorLine from the code, the text and the
// running line, and sets errorPending. When $OnErrorMessage holds text, that text heads an
// error-kind box that also shows the error and the line.
void ScriptRun::SetError(int code, const QString& text)
{
    DirectSet(QStringLiteral("#ErrorResult"), QString::number(code));
    DirectSet(QStringLiteral("$ErrorResult"), text);
    DirectSet(QStringLiteral("#ErrorLine"), QString::number(lineNumber));
    DirectSet(QStringLiteral("$ErrorLine"), lineText);
    errorPending = true;
    const int notice = FindVar(QStringLiteral("$OnErrorMessage"));
    if (notice >= 0 && !values_[notice].isEmpty())
        host_.MessageBox(values_[notice] + QStringLiteral("\r\nError: ") + text + QStringLiteral("\r\nOn line ")
                             + QString::number(lineNumber) + QStringLiteral(": ") + lineText,
                         true);
}

// The token is "password-" plus 32 hex digits, made from four random 32-bit values padded to 8
// digits each; only this run's table maps it back, so a token from another run finds nothing.
QString ScriptRun::PasswordToken(const QString& storedPassword)
{
    QString token = QStringLiteral("password-");
    for (int i = 0; i < 4; ++i)
        token += QString::number(random_.generate(), 16).rightJustified(8, u'0');
    passwordTokens_.insert(token, storedPassword);
    return token;
}

std::optional<QString> ScriptRun::StoredPasswordOf(const QString& token) const
{
    const auto found = passwordTokens_.constFind(token);
    return found == passwordTokens_.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

QString ScriptRun::ConvertPath(const QString& name) const
{
    QString path = name;
    path.replace(u'\\', u'/');
    // Backslashes become slashes first. An absolute path is returned as it is; any other name is
    // appended to mailFolder, which ends with a separator.
    if (QDir::isAbsolutePath(path))
        return path;
    return environment_.mailFolder + path;
}

void CheckCount(const ScriptParams& params, int count, const QString& name)
{
    // The count must match exactly: count 2 with three words raises "<Name> needs 2 parameters".
    if (params.size() == count)
        return;
    ScriptSyntax(name + QStringLiteral(" needs ") + QString::number(count)
                 + (count == 1 ? QStringLiteral(" parameter") : QStringLiteral(" parameters")));
}

void CheckKind(const ScriptParams& params, int index, VarKind kind, const QString& name)
{
    // A missing parameter fails the same way as one of the wrong kind.
    if (index < params.size() && IsKind(params[index], kind))
        return;
    ScriptSyntax(Ordinal(index, int(params.size())) + QStringLiteral(" for ") + name + QStringLiteral(" has to be ")
                 + QLatin1String(KindText(kind)));
}

}  // namespace kiv
