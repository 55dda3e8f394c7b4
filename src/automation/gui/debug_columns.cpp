/*
 * Shows a dry run's variables as two read-only columns, names and values, without line wrap. Their
 * vertical scroll bars are linked both ways, so each name stays beside its value's first line.
 */
#include "automation/gui/debug_columns.h"

#include "automation/dry_run.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace kiv {
namespace {

QPlainTextEdit* NewColumn(const QString& caption, const QString& name, QGridLayout& grid, int column, QWidget* parent)
{
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(name);
    text->setReadOnly(true);
    // Without wrapping, each value line takes one screen line and stays level with its name line.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid.addWidget(new QLabel(caption, parent), 0, column);
    grid.addWidget(text, 1, column);
    return text;
}

}  // namespace

DebugColumns::DebugColumns(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    names_ = NewColumn(QStringLiteral("Variable name:"), QStringLiteral("DebugNames"), *grid, 0, this);
    values_ = NewColumn(QStringLiteral("Variable value:"), QStringLiteral("DebugValues"), *grid, 1, this);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(0, 1);
    // Linking both ways does not loop: setValue with the value a bar already has emits no
    // valueChanged.
    connect(names_->verticalScrollBar(), &QScrollBar::valueChanged, values_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(values_->verticalScrollBar(), &QScrollBar::valueChanged, names_->verticalScrollBar(),
            &QScrollBar::setValue);
}

void DebugColumns::ShowListing(const DebugListing& listing)
{
    // The listing's two lists have equal length, so both columns get the same number of lines.
    names_->setPlainText(listing.names.join(u'\n'));
    values_->setPlainText(listing.values.join(u'\n'));
}

void DebugColumns::ShowText(const QString& text)
{
    names_->setPlainText(text);
    values_->setPlainText(text);
}

}  // namespace kiv
