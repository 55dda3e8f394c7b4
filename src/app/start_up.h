#pragma once

#include "app/app_paths.h"
#include "common/date_time_text.h"
#include "common/ini_file.h"
#include "app/settings.h"

#include <QString>
#include <QStringList>
#include <utility>

namespace kiv {

class DebugTrace;
class DefaultMailProgram;
class StartUpHost;

// The life cycle of the main window: creation, loading, acting on the command line, the
// hand-over from a second copy and shutdown, in their fixed order and with their trace
// lines. The window work is done by the host.
class StartUp {
public:
    StartUp(StartUpHost& host, DefaultMailProgram& mailer, DebugTrace& trace, const QString& dataRoot,
            const QStringList& params);

    // Creates the main window's state, the other windows and loads everything. False when
    // the start failed (privacy password refused): nothing has been written then.
    bool Start();

    // A second copy's text ("/m address" or empty).
    void ReceiveHandOver(const QString& text);

    // The main window is being closed; false when the close is refused (the program goes on,
    // possibly hidden to the tray).
    bool FormClose();

    // The File menu's exit: ends the program even when closing would only hide it.
    void RequestExit() { exitRequested_ = true; }

    // Ends of the runs started at start-up (check, send).
    void CheckRunEnded();
    void SendRunEnded();
    // For the mail runs: the send that a check's end starts takes a pending send-on-start,
    // and a task stopped by the user keeps the program open.
    bool TakeSendOnStart() { return std::exchange(sendOnStart_, false); }
    void CancelQuitWhenDone() { quitWhenDone_ = false; }

    const Settings& settings() const { return settings_; }
    Settings& settings() { return settings_; }
    const AppPaths& paths() const { return paths_; }
    const DateTimeText& dateText() const { return dateText_; }
    const QString& letters() const { return letters_; }
    bool firstRun() const { return firstRun_; }
    bool startFailed() const { return startFailed_; }
    bool quitWhenDone() const { return quitWhenDone_; }
    bool sendOnStart() const { return sendOnStart_; }
    bool shuttingDown() const { return shuttingDown_; }

private:
    void FormCreate();
    void CreateWindows();
    bool LoadApp();
    bool ValidateUser();
    void ShowWizard();
    void PromptForMailer();
    void AlignDocks();
    void CompileParameters();
    void ActOnSwitches();
    void OpenMessageWindow(const QString& mailto);
    void QuitNow();
    void SaveSettings();
    void SaveColumns();
    void Trace(const QString& line);

    StartUpHost& host_;
    DefaultMailProgram& mailer_;
    DebugTrace& trace_;
    QStringList params_;
    bool unattended_;  // a "/q" run: nobody is there to answer questions

    Settings settings_;
    IniFile ini_;
    AppPaths paths_;
    DateTimeText dateText_;
    QString letters_;
    QString privacyPassword_;  // as typed at start; the key of the encrypted accounts file
    QStringList pendingHandOvers_;
    bool started_ = false;
    bool firstRun_ = false;
    bool startFailed_ = false;
    bool sendOnStart_ = false;
    bool quitWhenDone_ = false;
    bool shuttingDown_ = false;
    bool exitRequested_ = false;
    bool messageWindowOpened_ = false;
};

}  // namespace kiv
