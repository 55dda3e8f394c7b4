#pragma once

#include "store/show_only.h"

#include <QColor>
#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace kiv {

// A marking as the menus show it: its description and colour.
struct MarkingLook {
    QString description;
    QColor color;
};
using Markings = std::array<MarkingLook, 8>;  // markings 1 to 8

// The markings a new settings file starts with.
Markings DefaultMarkings();

// The Show Only bar above the message list: an action, a category, the text for the text
// categories and "Go!". It says `applied` with its state whenever it is to be applied.
class ShowOnlyBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShowOnlyBarWidget(QWidget* parent = nullptr);

    void SetMarkings(const Markings& markings);
    const ShowOnlyBar& state() const { return bar_; }
    // Sets the category and the text and applies the bar with the action that is set.
    void ApplyCategory(ShowCategory category, const QString& text = {});
    void Apply();

Q_SIGNALS:
    void applied(const ShowOnlyBar& bar);

private:
    void BuildMenus();
    void AddMarkingItems(QMenu* menu, const std::function<void(int)>& pick);
    void PickAction(ShowAction action, int marking = 0);
    void PickCategory(ShowCategory category, int marking = 0);
    void Refresh();

    ShowOnlyBar bar_;
    bool markingPicked_ = false;
    Markings markings_;
    QToolButton* action_ = nullptr;
    QToolButton* category_ = nullptr;
    QLineEdit* text_ = nullptr;
    QPushButton* go_ = nullptr;
    QMenu* actionMenu_ = nullptr;
    QMenu* categoryMenu_ = nullptr;
};

// A small square of a marking's colour, for menus and the bar.
QIcon MarkingIcon(const QColor& color);

}  // namespace kiv
