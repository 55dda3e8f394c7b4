/*
 * Splits the raw arguments into a data root and the remaining parameters, then answers questions
 * about those parameters: debug mode, one switch letter per position, and the text a second copy
 * passes to a running one. ParseCommandLine runs first, and the other functions take its `params`.
 * CleanHandOverText is the receiving side of what HandOverText produces.
 */
#include "app/command_line.h"

#include "common/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace kiv {
namespace {

bool IsSwitch(const QString& param, QChar letter)
{
    // A switch is exactly two characters, "/" or "-" and then the letter, compared in lower case.
    // So "/S" and "-s" both match 's', but "/send" matches nothing.
    return param.size() == 2 && (param[0] == u'/' || param[0] == u'-') && param[1].toLower() == letter;
}

}  // namespace

QString DefaultDataRoot()
{
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    QString home;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // "--home" takes the next argument as the folder even when that argument looks like a
        // switch. When it is the last argument, parsing stops with an error.
        if (argument == u"--home") {
            if (i + 1 >= arguments.size()) {
                line.error = QStringLiteral("--home needs a folder");
                return line;
            }
            home = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--home="))) {
            home = argument.mid(7);
        } else {
            line.params.append(argument);
        }
    }
    // Null means no "--home" was seen, and empty means "--home=" with nothing after it, which is
    // an error. When several are given, the last one wins.
    if (!home.isNull() && home.isEmpty()) {
        line.error = QStringLiteral("--home needs a folder");
        return line;
    }
    line.homeGiven = !home.isNull();
    // A relative folder is resolved against the current working folder and cleaned, so "data/../x"
    // given in "/u" becomes "/u/x/".
    line.dataRoot = line.homeGiven ? WithTrailingSlash(QDir::cleanPath(QDir::current().absoluteFilePath(home))) : DefaultDataRoot();
    return line;
}

bool IsDebugSwitch(const QStringList& params)
{
    if (params.isEmpty())
        return false;
    const QString first = params.first().toLower();
    return first == u"/debug" || first == u"-debug";
}

QString BuildSwitchLetters(const QStringList& params)
{
    // Starts as 53 blanks, and parameters past position 53 are never looked at.
    QString letters(kSwitchPositions, u' ');
    const qsizetype count = std::min<qsizetype>(params.size(), kSwitchPositions);
    for (qsizetype i = 0; i < count; ++i) {
        const QString& param = params[i];
        // Stoppers are tested before 's' and 'c'. For example, ["/s", "x", "/q", "/c"] gives "s",
        // a blank, then "q", and the scan ends before "/c".
        for (QChar stopper : {u'm', u'q', u'r'}) {
            if (IsSwitch(param, stopper)) {
                letters[i] = stopper;
                return letters;
            }
        }
        for (QChar letter : {u's', u'c'}) {
            if (IsSwitch(param, letter))
                letters[i] = letter;
        }
    }
    return letters;
}

QString HandOverText(const QStringList& params)
{
    // An exact, case-sensitive comparison, unlike IsSwitch: "-m" and "/mail" hand nothing over.
    if (params.size() >= 2 && (params[0] == u"/m" || params[0] == u"/M"))
        return QStringLiteral("/m ") + params[1];
    return QString();
}

QString CleanHandOverText(const QString& received)
{
    QString text;
    for (QChar c : received) {
        // Stops at the first line break or once 256 characters are kept. Non-printable characters
        // are dropped without counting, so "a\tb\nc" gives "ab".
        if (c == u'\r' || c == u'\n' || text.size() >= kHandOverMaxLength)
            break;
        if (c.isPrint())
            text += c;
    }
    return text;
}

}  // namespace kiv
