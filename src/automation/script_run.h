#pragma once

#include "automation/attachment_paths.h"
#include "automation/script_host.h"
#include "mime/message.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace kiv {

class MailStore;
class ScriptProgram;

// A syntax error ends the run; its text reaches whoever started it.
class ScriptSyntaxError : public std::runtime_error {
public:
    explicit ScriptSyntaxError(const QString& text);
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Where a run finds the user's files. Folders are absolute and end with a separator.
struct ScriptEnvironment {
    QString mailFolder;
    QString attachFolder;
    QString addressFolder;
    QString scriptFolder;
    QString sigFolder;
    QString appFolder;
    QString tempFolder;
    QString settingsFile;  // kivmail.ini
    QString accountsFile;  // accounts.ini
    MailStore* store = nullptr;  // the program's store; none when run from the tool
    // `sendmessage` speaks SMTP on a worker thread while the run serves the window's events;
    // off, the dialogue runs on the calling thread (tests).
    bool smtpOnWorker = true;
};

// The words after the command word.
using ScriptParams = QStringList;

// The kind of a variable, from the first character of its name.
enum class VarKind : char { String = '$', Integer = '#', Boolean = '&', Message = '%' };

// Whether a word names a variable of a kind ("$", "#", "&"); message variables have no value.
bool IsValueVariable(const QString& word);
bool IsKind(const QString& word, VarKind kind);

// A signed 32-bit integer: optional leading blanks, an optional sign, then decimal digits or
// "$" and hexadecimal digits, and nothing after.
std::optional<qint32> ParseScriptInteger(const QString& text);
bool StrToBool(const QString& text);
QString BoolToStr(bool value);
// A text as its lines, split at CR LF, CR or LF; an empty text has none.
QStringList ScriptLines(const QString& text);
// The lines joined again with CR LF after every line.
QString JoinScriptLines(const QStringList& lines);
QString LineNormalised(const QString& text);

// The state of one script run that every command works on: variables, message variables,
// errors and the run's flags. The engine owns one and hands it to each command.
class ScriptRun {
public:
    ScriptRun(ScriptHost& host, ScriptEnvironment environment);
    ~ScriptRun();

    ScriptHost& host() { return host_; }
    const ScriptEnvironment& environment() const { return environment_; }

    // Variables, names compared without regard to case.
    int CreateVar(const QString& name);
    int FindVar(const QString& name) const;
    bool HasVar(const QString& name) const { return FindVar(name) >= 0; }
    // The value of an existing variable; a syntax error when there is none.
    const QString& VarValue(const QString& name) const;
    void DirectSet(const QString& name, const QString& value);
    // The value of a variable to change in place, created empty when new. Valid until the
    // next variable is created.
    QString& ValueRef(const QString& name);
    void ClearVariables();
    int VariableCount() const { return int(names_.size()); }
    const QString& VariableName(int index) const { return names_[index]; }
    const QString& VariableValue(int index) const { return values_[index]; }

    // The value of a parameter word: a variable's value or the literal's text.
    QString GetValue(const QString& word) const;
    static QString ProcessString(const QString& word);

    // Message variables: created on first mention with a "Date:" line and "Status: U".
    TmsMessage& CreateMsg(const QString& name);
    TmsMessage* FindMsg(const QString& name);
    QStringList MessageNames() const;
    void ClearMessages();

    // A run-time error: the error variables are set and the run goes on.
    void SetError(int code, const QString& text);
    bool errorPending = false;

    // Passwords read from accounts.ini reach the script as tokens that stand for them. The
    // token for a stored (scrambled) password, and the stored password a token stands for.
    QString PasswordToken(const QString& storedPassword);
    std::optional<QString> StoredPasswordOf(const QString& token) const;

    // Relative names are relative to the mail folder.
    QString ConvertPath(const QString& name) const;
    // One generator per run, seeded once.
    QRandomGenerator& random() { return random_; }

    // The run's flags and place.
    int lineNumber = 0;
    QString lineText;
    QString currentAccount;
    bool appendMode = false;
    bool incoming = false;
    bool onDelivery = false;
    bool abort = false;
    QDeadlineTimer waitUntil{QDeadlineTimer::Forever};  // `wait`: the run holds until then; Forever when not waiting

    // Where the run stands: the script it runs and the index of the line running now. The
    // flow commands move `position`; the run goes on with the line after it.
    const ScriptProgram* program = nullptr;
    qsizetype position = 0;

    // Paths taken from messages' attachment lines: file commands keep them to the attachment folder.
    AttachmentPaths attachmentPaths;

private:
    ScriptHost& host_;
    ScriptEnvironment environment_;
    QStringList names_;
    QStringList values_;
    QHash<QString, int> index_;  // lower-cased name → position
    struct MessageVariable {
        QString name;
        std::unique_ptr<TmsMessage> message;
    };
    std::vector<MessageVariable> messages_;
    QRandomGenerator random_;
    QHash<QString, QString> passwordTokens_;  // token → stored password, for this run
};

// Parameter checks that raise the commands' syntax errors. `name` is the command's name as
// its messages spell it ("AddIntegers").
// "<Name> needs <count> parameter(s)"
void CheckCount(const ScriptParams& params, int count, const QString& name);
// "First parameter for <Name> has to be a string variable ($var)"; "Parameter for" when the
// command takes one parameter; "Second", "Third" by position.
void CheckKind(const ScriptParams& params, int index, VarKind kind, const QString& name);
// Raises a syntax error with the text.
[[noreturn]] void ScriptSyntax(const QString& text);

// One command word and what runs it.
using ScriptCommandRun = void (*)(ScriptRun& run, const ScriptParams& params);
struct ScriptCommand {
    const char* word;  // lower case
    ScriptCommandRun run;
};

}  // namespace kiv
