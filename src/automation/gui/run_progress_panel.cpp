/*
 * A framed panel showing a script's name, its total lines and the current line as caption and
 * value pairs, with Cancel, all in one grid row. It only displays what its owner gives it; the
 * owner decides when it is visible and what Cancel does.
 */
#include "automation/gui/run_progress_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kiv {
namespace {

// Each pair takes two columns: caption at column*2, value at column*2+1, so pair 2 fills columns 4
// and 5 and Cancel goes into 6. Values are plain text so a script name is never read as markup.
QLabel* NewValue(const QString& caption, const QString& name, QGridLayout& grid, int column, QWidget* parent)
{
    auto* value = new QLabel(parent);
    value->setObjectName(name);
    value->setTextFormat(Qt::PlainText);
    grid.addWidget(new QLabel(caption, parent), 0, column * 2);
    grid.addWidget(value, 0, column * 2 + 1);
    return value;
}

}  // namespace

RunProgressPanel::RunProgressPanel(QWidget* parent)
    : QFrame(parent), cancel_(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("RunProgress"));
    setFrameShape(QFrame::StyledPanel);
    cancel_->setObjectName(QStringLiteral("CancelRun"));
    auto* grid = new QGridLayout(this);
    name_ = NewValue(QStringLiteral("Running:"), QStringLiteral("RunningName"), *grid, 0, this);
    total_ = NewValue(QStringLiteral("Total Lines:"), QStringLiteral("RunningTotal"), *grid, 1, this);
    line_ = NewValue(QStringLiteral("Currently:"), QStringLiteral("RunningLine"), *grid, 2, this);
    grid->addWidget(cancel_, 0, 6);
    // The column of the script's name takes all spare width.
    grid->setColumnStretch(1, 1);
}

void RunProgressPanel::SetScriptName(const QString& name) { name_->setText(name); }

void RunProgressPanel::ShowProgress(int line, int total)
{
    // Both numbers are shown as given, with no check of one against the other.
    total_->setText(QString::number(total));
    line_->setText(QString::number(line));
}

}  // namespace kiv
