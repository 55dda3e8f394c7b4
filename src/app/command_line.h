#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// The command line after the program name. "--home DIR" (anywhere) picks the data root and
// is taken out; everything else stays in `params`, in order, for the switch letters.
struct CommandLine {
    QString dataRoot;  // absolute, with a trailing "/"
    bool homeGiven = false;
    QStringList params;
    QString error;  // set when the command line cannot be used
};

CommandLine ParseCommandLine(const QStringList& arguments);

// The per-user application data folder, used when no "--home" is given.
QString DefaultDataRoot();

// Debug mode: the first parameter is "/debug" or "-debug", in any case.
bool IsDebugSwitch(const QStringList& params);

// One letter per parameter, 53 positions: "s" send, "c" check, "m" message, "q" quit when done,
// "r" run a script, a blank for anything else. "m", "q" and "r" end the scan.
constexpr int kSwitchPositions = 53;
QString BuildSwitchLetters(const QStringList& params);

// What a second copy hands to the running one: "/m " and the address when the first
// parameter is exactly "/m" or "/M" and an address follows, else nothing.
QString HandOverText(const QStringList& params);

// What the running copy accepts of a hand-over: the first line, printable characters only,
// at most 256 of them.
constexpr int kHandOverMaxLength = 256;
QString CleanHandOverText(const QString& received);

}  // namespace kiv
