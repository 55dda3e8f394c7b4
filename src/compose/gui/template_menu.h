#pragma once

#include <QString>
#include <functional>

class QMenu;

namespace kiv {

// What the items of a template menu do. Without `save` the menu has no "Save as
// Template..." item.
struct TemplateMenuActions {
    std::function<void(const QString& name)> open;  // an empty name: "--- None ---"
    std::function<void()> save;
    std::function<void()> organize;
};

// Rebuilds a template menu from the ".txt" files of the templates folder: "--- None ---",
// one item per template, then "Save as Template..." and "Organize Templates...".
void InitTemplateMenu(QMenu* menu, const QString& templatesFolder, const TemplateMenuActions& actions);

}  // namespace kiv
