#pragma once

#include "automation/filter_choices.h"

#include <QWidget>

#include <functional>

class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace kiv {

class AssistantLists;
class TFrmCreateFilter;

// The "Filters" page: the incoming and outgoing assistants, each list in a tab of its own,
// with the buttons and the pop-up menu that change the list of the tab shown. The rows are
// built again from the lists after every change; rows dragged within a list move the
// assistant. A list that could not be saved is reported, its change kept.
class FiltersPage : public QWidget {
    Q_OBJECT

public:
    FiltersPage(AssistantLists& lists, FilterChoices choices, QWidget* parent = nullptr);

    // How the assistant window is shown: modally, unless a test answers for it.
    using FilterWindowShow = std::function<void(TFrmCreateFilter& window)>;
    void SetFilterWindowShow(FilterWindowShow show) { showWindow_ = std::move(show); }

    QTreeWidget& tree(bool incoming) const { return incoming ? *inTree_ : *outTree_; }
    QMenu& menu() const { return *menu_; }
    // Shows the incoming or the outgoing tab.
    void ShowList(bool incoming);

    void NewFilter();
    void EditFilter();
    void DeleteFilter();
    void DuplicateFilter();
    void CopyToOther();
    // The first selected assistant of the list shown moves to the place of `row`.
    void MoveSelectedTo(int row);

private:
    bool IncomingShown() const;
    QTreeWidget& ShownTree() const;
    int FirstSelectedRow() const;
    void Rebuild();
    void FillTree(bool incoming);
    void SelectRow(QTreeWidget& tree, int row);
    void Report(bool saved);
    void ShowFilterWindow(const std::function<void(TFrmCreateFilter&)>& prepare);
    void TabChanged();

    AssistantLists& lists_;
    FilterChoices choices_;
    QTabWidget* tabs_;
    QTreeWidget* inTree_;
    QTreeWidget* outTree_;
    QPushButton* copy_;
    QMenu* menu_;
    FilterWindowShow showWindow_;
};

}  // namespace kiv
