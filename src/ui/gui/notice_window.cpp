/*
 * Builds small frameless notice windows: a bold title for the kind over a plain-text body, placed
 * just below a screen point and kept inside that screen's work area. ShowNotice builds the
 * widgets, settles their size and asks NoticeGeometry for the place. It then shows the window
 * without taking focus and arms a timer to close it. A click closes it sooner, and closing deletes
 * it.
 */
#include "ui/gui/notice_window.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kiv {
namespace {

// The vertical offset from the point, in pixels, and how long a notice stays up, in milliseconds.
constexpr int kBelowPointer = 24;
constexpr int kShownMs = 4000;

// A frameless tool window that goes away when clicked.
class NoticeFrame : public QFrame {
public:
    explicit NoticeFrame(QWidget* parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        // Because of WA_DeleteOnClose, a close from either the timer or a click also frees the
        // window.
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameShape(QFrame::Box);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepting the press keeps it from reaching anything under the notice.
        event->accept();
        close();
    }
};

QRect WorkAreaAt(const QPoint& point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Uses the primary screen when no screen holds the point, and a fixed rectangle when there is
    // no screen at all.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

QString NoticeTitle(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::Info:
        return QStringLiteral("Info");
    case NoticeKind::Warning:
        return QStringLiteral("Warning");
    case NoticeKind::Error:
        break;
    }
    return QStringLiteral("Error");
}

QRect NoticeGeometry(const QPoint& point, const QSize& size, const QRect& workArea)
{
    // Example: point (1900,1000), size 200x100, work area QRect(0,0,1920,1080). The notice starts
    // at (1900,1024) with right 2099 and bottom 1123. It is moved so its right is 1919 (left 1720)
    // and its bottom is 1079 (top 980). Left and top are adjusted last, so a notice larger than
    // the area stays on the area's top left corner.
    QRect place(QPoint(point.x(), point.y() + kBelowPointer), size);
    place.moveRight(std::min(place.right(), workArea.right()));
    place.moveBottom(std::min(place.bottom(), workArea.bottom()));
    place.moveLeft(std::max(place.left(), workArea.left()));
    place.moveTop(std::max(place.top(), workArea.top()));
    return place;
}

QWidget* ShowNotice(QWidget* parent, const QPoint& point, const QString& text, NoticeKind kind)
{
    auto* notice = new NoticeFrame(parent);
    notice->setObjectName(QStringLiteral("Notice"));
    notice->setWindowTitle(NoticeTitle(kind));
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(NoticeTitle(kind)), notice);
    title->setObjectName(QStringLiteral("NoticeTitle"));
    auto* body = new QLabel(notice);
    body->setObjectName(QStringLiteral("NoticeText"));
    body->setTextFormat(Qt::PlainText);
    // Texts break their lines with CR LF, CR or LF alike.
    body->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    auto* layout = new QVBoxLayout(notice);
    layout->addWidget(title);
    layout->addWidget(body);
    // adjustSize lets the layout settle, so that sizeHint below includes both labels.
    notice->adjustSize();
    notice->setGeometry(NoticeGeometry(point, notice->sizeHint(), WorkAreaAt(point)));
    notice->show();
    // The notice is the timer's context object, so a notice that is closed early and deleted
    // receives no late close.
    QTimer::singleShot(kShownMs, notice, &QWidget::close);
    return notice;
}

}  // namespace kiv
