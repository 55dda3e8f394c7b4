#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace kiv {

enum class NoticeKind { Info, Warning, Error };

// "Info", "Warning" or "Error".
QString NoticeTitle(NoticeKind kind);

// Where a notice of `size` goes for `point`: 24 pixels below it, then moved left and up back
// inside the work area, but never past its top left corner.
QRect NoticeGeometry(const QPoint& point, const QSize& size, const QRect& workArea);

// The small borderless notice window, titled by its kind and placed below `point` (screen
// coordinates). It closes itself after a few seconds, or when clicked. The window is returned
// so that its owner can close it early; it deletes itself when closed.
QWidget* ShowNotice(QWidget* parent, const QPoint& point, const QString& text, NoticeKind kind);

}  // namespace kiv
