/*
 * Raises a flag whenever any object in the application receives an Escape key press, through a
 * filter on the application object that is installed only if a QCoreApplication exists.
 * TakePressed reads and clears the flag in one step.
 */
#include "automation/gui/escape_watch.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace kiv {

EscapeWatch::EscapeWatch(QObject* parent) : QObject(parent)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

EscapeWatch::~EscapeWatch()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool EscapeWatch::TakePressed() { return std::exchange(pressed_, false); }

bool EscapeWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        pressed_ = true;
    return QObject::eventFilter(watched, event);
}

}  // namespace kiv
