/*
 * Fills the three callbacks with the desktop's message boxes, each owned by the given window.
 */
#include "automation/gui/scripts_window_dialogs.h"

#include "ui/gui/message_boxes.h"

#include <QCursor>
#include <QMessageBox>

namespace kiv {

ScriptsWindowDialogs ScriptsWindowDialogs::Desktop(QWidget* window)
{
    ScriptsWindowDialogs dialogs;
    dialogs.askYesNo = [window](const QString& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No,
                        window);
        // Plain text, so a script name in the question is not read as markup.
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    };
    // The notice appears where the mouse pointer is at that moment.
    dialogs.notice = [window](const QString& text, NoticeKind kind) { ShowNotice(window, QCursor::pos(), text, kind); };
    dialogs.error = [window](const QString& text) { ShowErrorBox(window, text); };
    return dialogs;
}

}  // namespace kiv
