#pragma once

#include <QDialog>
#include <functional>
#include <QTextBrowser>

class QTabWidget;
class QTableWidget;

namespace kiv {

class ActivityLog;
class IniFile;
class TaskList;

// Shows the activity log as HTML without ever leaving it: links are not followed and no
// resource (image, style sheet) is loaded, from anywhere. A text document loads local files
// by itself when its view gives it nothing, so the view's document refuses them too.
class LogBrowser : public QTextBrowser {
public:
    explicit LogBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

// "Online Progress and Error Messages": a grid of the running tasks with their progress and a
// Stop button, and the activity log with Save and Copy. Escape closes it. Laying out the whole
// log costs tens of milliseconds, so the view takes up the log's changes only while the window
// is shown, once per turn of the event loop.
class TFrmErrors : public QDialog {
    Q_OBJECT
public:
    TFrmErrors(TaskList& tasks, ActivityLog& log, QWidget* parent = nullptr);

    // Switches to " Message Log " and scrolls it to its end.
    void ShowLogPage();

    // The window's place, in the section "ErrorWindow".
    void LoadPosition(const IniFile& ini, const QRect& workArea);
    void SavePosition(IniFile& ini) const;

    QTabWidget* pages() const { return pages_; }
    QTableWidget* grid() const { return grid_; }
    LogBrowser* logView() const { return logView_; }

    // Where "Save" asks for the file: the save dialog, or a test's answer. Empty: cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;
    void SetSaveFileChooser(FileChooser chooser) { chooseSaveFile_ = std::move(chooser); }
    static QString AskSaveFile(QWidget* parent);

    void StopClick();
    void SaveClick();
    void CopyClick();  // the selection, or the whole log when nothing is selected

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildProgressPage();
    QWidget* BuildLogPage();
    void RefreshGrid();
    void LogChanged();
    void RefreshLog();

    TaskList& tasks_;
    ActivityLog& log_;
    QTabWidget* pages_ = nullptr;
    QTableWidget* grid_ = nullptr;
    LogBrowser* logView_ = nullptr;
    FileChooser chooseSaveFile_ = &TFrmErrors::AskSaveFile;
    bool logStale_ = false;        // the view does not show the log's last change yet
    bool logRefreshQueued_ = false;
};

}  // namespace kiv
