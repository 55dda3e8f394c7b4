#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QStringList>
#include <functional>

namespace kiv {

class ScriptEngine;

// What the script window works with: the program's engine, its folders and settings file, and
// the calls into the rest of the program. A call left empty does nothing.
struct ScriptsWindowContext {
    ScriptEngine* engine = nullptr;
    QString scriptFolder;  // ends in a separator
    QString settingsFile;
    QString mailFolder;  // ends in a separator
    QString helpFolder;  // ends in a separator
    QString messageFont;
    int messageFontSize = 10;
    std::function<QStringList()> mailboxNames;
    std::function<QStringList()> accountNames;
    // The rows of the open mailbox that "&Now" runs the chosen script on.
    std::function<QList<int>()> selectedRows;
    // The options window on its "Drag and Drop" panel.
    std::function<void()> showDragDropOptions;
    // Opens a file or folder with the desktop's program for it.
    std::function<void(const QUrl& target)> openWithDesktop;
    // Stops the running script after its current line.
    std::function<void()> cancelRun;
};

}  // namespace kiv
