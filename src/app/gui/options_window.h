#pragma once

#include "app/settings.h"

#include <QDialog>

#include <functional>
#include <vector>

class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kiv {

struct OptionField;

// "Program Options": a tree of pages on the left, the page chosen on the right. Every page
// edits its keys of kivmail.ini in a working copy of the settings, with a control per kind
// of value; the copy changes only when the user confirms with OK.
class TfrmSettings : public QDialog {
    Q_OBJECT

public:
    // `working`: the settings to edit, as the file and the running program hold them.
    explicit TfrmSettings(Settings working, QWidget* parent = nullptr);

    // Selects the page whose title begins with `key`, without regard to case, and shows it
    // once.
    void InitPanelByName(const QString& key);

    // The title of the page shown.
    QString currentPage() const;
    // The settings as edited; after OK they hold the values of every control.
    const Settings& settings() const { return working_; }

    QTreeWidget* tree() const { return tree_; }

    void accept() override;

private:
    void BuildTree();
    QWidget* BuildPage(const QList<OptionField>& fields);
    QWidget* FieldControl(const OptionField& field);
    QWidget* Control(const OptionField& field, bool* value);
    QWidget* Control(const OptionField& field, int* value);
    QWidget* Control(const OptionField& field, QString* value);
    void ShowPage(QTreeWidgetItem* item);
    QList<QTreeWidgetItem*> ItemsInTreeOrder() const;

    Settings working_;
    QTreeWidget* tree_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    // Each control writes its value into the working copy.
    std::vector<std::function<void()>> commits_;
};

}  // namespace kiv
