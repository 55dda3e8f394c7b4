/*
 * Shows a modal critical error box with one OK button and waits until it is closed.
 */
#include "ui/gui/message_boxes.h"

#include <QMessageBox>

namespace kiv {

void ShowErrorBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace kiv
