/*
 * Builds the progress-and-log dialog. The grid follows TaskList::changed and redraws from Rows().
 * The log view follows ActivityLog::changed, but LogChanged only marks the view stale and, while
 * the window is shown, queues a single RefreshLog through a zero-delay timer. showEvent,
 * ShowLogPage and CopyClick call RefreshLog directly first, so they act on the current log. These
 * methods share the logStale_ and logRefreshQueued_ flags, and the window position goes through
 * the shared window layout helpers.
 */
#include "app/gui/activity_window.h"

#include "app/window_layout.h"
#include "common/ini_file.h"
#include "transfer/activity_log.h"
#include "transfer/task_list.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kiv {
namespace {

const QString kSection = QStringLiteral("ErrorWindow");
enum Column { CaptionColumn, ProgressColumn, StatusColumn, ColumnCount };
constexpr int kFullPercent = 100;

// Paints the "Progress" cells as progress bars, one pixel inside the cell at top and bottom;
// no widget per row.
class ProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant percent = index.data(Qt::DisplayRole);
        // Blank rows carry no DisplayRole value and are painted as ordinary cells, so they show no
        // "0%" bar.
        if (!percent.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(0, 1, 0, -1);
        bar.state = option.state | QStyle::State_Horizontal;
        bar.minimum = 0;
        bar.maximum = kFullPercent;
        bar.progress = percent.toInt();
        // A value of 42 is drawn as "42%".
        bar.text = QStringLiteral("%1%").arg(bar.progress);
        bar.textVisible = true;
        bar.textAlignment = Qt::AlignCenter;
        const QWidget* widget = option.widget;
        // Falls back to the application style when the option carries no widget.
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
    }
};

QPushButton* AddButton(QBoxLayout* row, const QString& text)
{
    auto* button = new QPushButton(text);
    // Without auto-default, pressing Enter in the dialog does not press these buttons.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

// The text of the cell, created on first use so that a refresh keeps the selection.
QTableWidgetItem* Cell(QTableWidget* grid, int row, int column)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        // Enabled and selectable but not editable.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, column, item);
    }
    return item;
}

class ClosedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    // Returns an empty value for every resource, so the document never loads one itself.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

LogBrowser::LogBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // The document is parented to the browser. Overriding the browser alone would still leave the
    // document's own fallback loading in place.
    setDocument(new ClosedDocument(this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant LogBrowser::loadResource(int, const QUrl&)
{
    return {};
}

TFrmErrors::TFrmErrors(TaskList& tasks, ActivityLog& log, QWidget* parent)
    : QDialog(parent), tasks_(tasks), log_(log)
{
    setObjectName(QStringLiteral("TFrmErrors"));
    setWindowTitle(QStringLiteral("Online Progress and Error Messages"));
    pages_ = new QTabWidget(this);
    pages_->addTab(BuildProgressPage(), QStringLiteral(" Online Progress "));
    pages_->addTab(BuildLogPage(), QStringLiteral(" Message Log "));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    resize(500, 300);
    // The connections are made before the first refresh. That refresh then shows the initial
    // state, and LogChanged while hidden only marks the view stale.
    connect(&tasks_, &TaskList::changed, this, &TFrmErrors::RefreshGrid);
    connect(&log_, &ActivityLog::changed, this, &TFrmErrors::LogChanged);
    RefreshGrid();
    LogChanged();
}

QWidget* TFrmErrors::BuildProgressPage()
{
    auto* page = new QWidget;
    // Starts with one row, which RefreshGrid also keeps as its minimum.
    grid_ = new QTableWidget(1, ColumnCount, page);
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Online task"), QStringLiteral("Progress"), QStringLiteral("Current status")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(CaptionColumn, 180);
    grid_->setColumnWidth(ProgressColumn, 110);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    grid_->setItemDelegateForColumn(ProgressColumn, new ProgressDelegate(grid_));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(AddButton(buttons, QStringLiteral("Stop")), &QPushButton::clicked, this, &TFrmErrors::StopClick);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    return page;
}

QWidget* TFrmErrors::BuildLogPage()
{
    auto* page = new QWidget;
    logView_ = new LogBrowser(page);
    auto* copy = new QAction(QStringLiteral("&Copy"), logView_);
    copy->setShortcut(QKeySequence::Copy);
    // With this context, Ctrl+C copies only while focus is inside the log view, and the same
    // action is reused in the context menu below.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, logView_, &QTextBrowser::copy);
    logView_->addAction(copy);
    logView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(logView_, &QWidget::customContextMenuRequested, this, [this, copy](const QPoint& at) {
        QMenu menu(logView_);
        menu.addAction(copy);
        menu.exec(logView_->viewport()->mapToGlobal(at));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(AddButton(buttons, QStringLiteral("Save")), &QPushButton::clicked, this, &TFrmErrors::SaveClick);
    connect(AddButton(buttons, QStringLiteral("Copy")), &QPushButton::clicked, this, &TFrmErrors::CopyClick);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(logView_);
    layout->addLayout(buttons);
    return page;
}

void TFrmErrors::RefreshGrid()
{
    const QList<TaskRow> rows = tasks_.Rows();
    // There is always at least one row: 3 tasks give 3 rows, 0 tasks give one blank row. Surplus
    // rows are dropped by setRowCount, and reusing cells through Cell keeps the current selection.
    grid_->setRowCount(std::max<qsizetype>(1, rows.size()));
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const bool filled = row < rows.size();
        Cell(grid_, row, CaptionColumn)->setText(filled ? rows[row].caption : QString());
        // The percent is stored as a number for ProgressDelegate, and blank rows get an empty
        // variant.
        Cell(grid_, row, ProgressColumn)->setData(Qt::DisplayRole, filled ? QVariant(rows[row].percent) : QVariant());
        Cell(grid_, row, StatusColumn)->setText(filled ? rows[row].status : QString());
    }
}

void TFrmErrors::LogChanged()
{
    logStale_ = true;
    // Queues only while visible and only once. Several log changes in one event loop turn
    // therefore cause a single refresh.
    if (isVisible() && !logRefreshQueued_) {
        logRefreshQueued_ = true;
        QTimer::singleShot(0, this, &TFrmErrors::RefreshLog);
    }
}

void TFrmErrors::RefreshLog()
{
    // The queued flag is cleared first, and the method returns early when nothing changed since
    // the last render.
    logRefreshQueued_ = false;
    if (!logStale_)
        return;
    logStale_ = false;
    // The whole log is re-rendered, then scrolled to its end.
    logView_->setHtml(log_.Html());
    QScrollBar* bar = logView_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TFrmErrors::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Catches up on log changes made while the window was hidden, after the base class has shown
    // it.
    RefreshLog();
}

void TFrmErrors::ShowLogPage()
{
    RefreshLog();
    // Page index 1 is " Message Log ". The view is scrolled to its end again after the page
    // becomes current.
    pages_->setCurrentIndex(1);
    QScrollBar* bar = logView_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TFrmErrors::StopClick()
{
    // With no selected row, currentRow is -1, and the first task is stopped.
    tasks_.StopTask(std::max(0, grid_->currentRow()));
}

QString TFrmErrors::AskSaveFile(QWidget* parent)
{
    // Suggests "errorlog.html" with an HTML filter.
    QFileDialog dialog(parent, QStringLiteral("Save"), QStringLiteral("errorlog.html"), QStringLiteral("HTML file (*.html)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("html"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// A name typed without an extension gets ".html".
void TFrmErrors::SaveClick()
{
    // The chooser is AskSaveFile unless SetSaveFileChooser replaced it, and an empty answer means
    // cancelled.
    QString path = chooseSaveFile_(this);
    if (path.isEmpty())
        return;
    // "log" becomes "log.html", while "log.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".html");
    QString error;
    // The failure text is shown in a warning box titled like this window.
    if (!log_.SaveAs(path, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

void TFrmErrors::CopyClick()
{
    // Refreshes first, so the copy reflects the latest log even if a queued refresh has not run
    // yet.
    RefreshLog();
    const QString selected = logView_->textCursor().selection().toPlainText();
    QApplication::clipboard()->setText(selected.isEmpty() ? logView_->toPlainText() : selected);
}

void TFrmErrors::LoadPosition(const IniFile& ini, const QRect& workArea)
{
    // The current size serves as the default size when nothing is stored, and the work area bounds
    // the result.
    setGeometry(LoadWindowPosition(ini, kSection, size(), workArea));
}

void TFrmErrors::SavePosition(IniFile& ini) const
{
    SaveWindowPosition(ini, kSection, geometry());
}

}  // namespace kiv
