/*
 * Rebuilds a template menu from scratch each time, so it follows the files of the templates
 * folder.
 */
#include "compose/gui/template_menu.h"

#include "compose/named_text_files.h"

#include <QMenu>

namespace kiv {

void InitTemplateMenu(QMenu* menu, const QString& templatesFolder, const TemplateMenuActions& actions)
{
    menu->clear();
    // open is copied into each lambda, so the items do not depend on actions after this call.
    const auto open = actions.open;
    menu->addAction(QStringLiteral("--- None ---"), menu, [open] { open(QString()); });
    for (const QString& name : ListTextFileNames(templatesFolder)) {
        // Doubling "&" shows it literally: in "Q&A" it would otherwise make "A" a shortcut.
        QAction* item = menu->addAction(QString(name).replace(u'&', QStringLiteral("&&")));
        QObject::connect(item, &QAction::triggered, menu, [open, name] { open(name); });
    }
    menu->addSeparator();
    if (actions.save)
        menu->addAction(QStringLiteral("Save as Template..."), menu, actions.save);
    menu->addAction(QStringLiteral("Organize Templates..."), menu, actions.organize);
}

}  // namespace kiv
