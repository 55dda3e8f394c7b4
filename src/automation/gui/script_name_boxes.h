#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;
class QWidget;

namespace kiv {

// Gives a box of script names a new list; the text it shows stays.
void FillNames(QComboBox& box, const QStringList& names);

// Shows the entry of exactly that name, or none, without telling the box's listeners.
void SelectName(QComboBox& box, const QString& name);

// A flat button that looks like a link, for captions that open a folder.
QPushButton* NewLinkButton(const QString& caption, QWidget* parent);

}  // namespace kiv
