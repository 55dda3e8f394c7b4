#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace kiv {

struct DebugListing;

// The "Debug" page of the editor: the variables of the last dry run, names beside values,
// the two columns scrolling together.
class DebugColumns : public QWidget {
    Q_OBJECT
public:
    explicit DebugColumns(QWidget* parent = nullptr);

    void ShowListing(const DebugListing& listing);
    // Both columns show the same text, e.g. while a run is going on.
    void ShowText(const QString& text);

private:
    QPlainTextEdit* names_;
    QPlainTextEdit* values_;
};

}  // namespace kiv
