/*
 * Helpers shared by the script pages: refilling and selecting in boxes of script names with their
 * signals blocked, and a flat button drawn as a link.
 */
#include "automation/gui/script_name_boxes.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace kiv {

void FillNames(QComboBox& box, const QStringList& names)
{
    // Blocked so clearing and refilling fire no currentTextChanged; the setup page reloads a
    // script on that signal.
    const QSignalBlocker quiet(box);
    const QString text = box.currentText();
    box.clear();
    box.addItems(names);
    // An editable box keeps the text as it was even if no entry matches; a fixed one selects the
    // same name or none.
    if (box.isEditable())
        box.setEditText(text);
    else
        SelectName(box, text);
}

void SelectName(QComboBox& box, const QString& name)
{
    const QSignalBlocker quiet(box);
    // Exact, case-sensitive match; findText gives -1 when the name is absent, leaving no entry
    // selected.
    box.setCurrentIndex(box.findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

QPushButton* NewLinkButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; "
                                         "border: none; text-align: left; padding: 0; }"));
    return button;
}

}  // namespace kiv
