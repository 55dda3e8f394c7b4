#pragma once

#include "app/start_up_host.h"

#include <QMainWindow>

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;

namespace kiv {

class StartUp;

// The main window: menu bar, status bar, the message dock in the middle (message list and
// message view) and the docked mailbox tree and address list. It does the window work of
// start-up and shutdown for StartUp.
class TFrmMain : public QMainWindow, public StartUpHost {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);

    // The life cycle this window serves; closing the window goes through it.
    void Attach(StartUp* startUp) { startUp_ = startUp; }

    // StartUpHost
    void CreateDocks() override;
    void SetBusy(bool busy) override;
    void ApplySettings(const Settings& settings, const IniFile& ini) override;
    std::optional<QString> AskPrivacyPassword() override;
    MailerAnswer AskDefaultMailer() override;
    void ShowError(const QString& text) override;
    void DockWindows(const Settings& settings) override;
    void ShowMainWindow() override;
    void ActivateMainWindow() override;
    void CloseMainWindow() override;
    bool HasSystemTray() const override;
    void HideApplication() override;
    void ShowShuttingDown() override;
    void StoreLayout(Settings& settings) override;
    void SaveWindowLayout(IniFile& ini) override;
    void EndProgram() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    QMenu* AddMenu(const QString& title, const QStringList& laterItems);
    void HideApplicationClick();
    void ExitClick();

    StartUp* startUp_ = nullptr;
    bool busy_ = false;
    bool maximizeOnShow_ = false;
    bool panesResized_ = false;
    QSplitter* messageDock_ = nullptr;
    QWidget* indexPane_ = nullptr;
    QWidget* messagePane_ = nullptr;
    QDockWidget* mailboxDock_ = nullptr;
    QDockWidget* addressDock_ = nullptr;
    QAction* hideApplication_ = nullptr;
    QLabel* statusText_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

}  // namespace kiv
