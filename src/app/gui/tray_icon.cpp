/*
 * Paints each 32-pixel tray frame with QPainter and shows it in a system tray icon. A
 * TrayAnimation supplies the frames: SetAnimation starts a kind and runs the timer at its
 * interval, and each timeout steps to the next frame. Show redraws only when the frame changes,
 * and keeps frame_ current even when there is no tray.
 */
#include "app/gui/tray_icon.h"

#include "platform/gui/desktop_services.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace kiv {
namespace {

constexpr int kSide = 32;

void DrawEnvelope(QPainter& painter)
{
    // The body spans x 2.5 to 29.5 and y 8.5 to 26.5, which leaves room for the pen inside the
    // 32-pixel side.
    const QRectF body(2.5, 8.5, 27, 18);
    painter.setPen(QPen(QColor(0x30, 0x40, 0x60), 1.5));
    painter.setBrush(QColor(0xfb, 0xfb, 0xf4));
    painter.drawRect(body);
    QPainterPath flap;
    flap.moveTo(body.topLeft());
    flap.lineTo(body.center().x(), body.top() + 10);
    flap.lineTo(body.topRight());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(flap);
}

// A dot circling the lower right corner, one sixth of a turn per picture.
void DrawTurningMark(QPainter& painter, int number)
{
    const QPointF centre(24, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd0, 0xe0, 0xf8));
    painter.drawEllipse(centre, 7, 7);
    // Frame 1 gives angle 0, with the dot straight above the centre at (24, 19.5). Frame 4 gives
    // pi, straight below at (24, 28.5). Because y is subtracted, higher numbers move the dot
    // clockwise on screen.
    const double angle = (number - 1) * std::numbers::pi / 3;
    const QPointF dot(centre.x() + 4.5 * std::sin(angle), centre.y() - 4.5 * std::cos(angle));
    painter.setBrush(QColor(0x10, 0x50, 0xc0));
    painter.drawEllipse(dot, 2.5, 2.5);
}

void DrawStar(QPainter& painter, int number)
{
    const QPointF centre(24, 8);
    // The outer radius grows 1.5 per frame: frame 1 gives 4.5, with inner points at 4.5 / 2.5 =
    // 1.8.
    const double outer = 3.0 + 1.5 * number;
    QPainterPath star;
    // Ten points, 36 degrees apart starting straight up, alternate outer and inner radius to make
    // a five-pointed star.
    for (int point = 0; point < 10; ++point) {
        const double radius = point % 2 ? outer / 2.5 : outer;
        const double angle = point * std::numbers::pi / 5;
        const QPointF at(centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle));
        point ? star.lineTo(at) : star.moveTo(at);
    }
    star.closeSubpath();
    painter.setPen(QPen(QColor(0xa0, 0x60, 0x00), 1));
    painter.setBrush(QColor(0xff, 0xc8, 0x20));
    painter.drawPath(star);
}

}  // namespace

QIcon TrayPicture(const TrayFrame& frame)
{
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawEnvelope(painter);
    // Any other set draws the bare envelope.
    if (frame.set == TrayFrame::Set::Check)
        DrawTurningMark(painter, frame.number);
    else if (frame.set == TrayFrame::Set::NewMail)
        DrawStar(painter, frame.number);
    // Painting is ended before the pixmap becomes an icon.
    painter.end();
    return QIcon(pixmap);
}

TrayIcon::TrayIcon(QMenu* menu, QObject* parent) : QObject(parent), timer_(new QTimer(this))
{
    connect(timer_, &QTimer::timeout, this, [this] { Show(animation_.Step()); });
    // Without a tray, icon_ stays null, yet the timer and frame_ still advance.
    if (SystemTrayAvailable()) {
        icon_ = new QSystemTrayIcon(TrayPicture(frame_), this);
        icon_->setToolTip(QStringLiteral("KivMail"));
        icon_->setContextMenu(menu);
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a double-click is passed on; other activations are ignored.
            if (reason == QSystemTrayIcon::DoubleClick)
                Q_EMIT doubleClicked();
        });
        icon_->show();
    }
}

void TrayIcon::SetAnimation(RunWindow::TrayAnimation kind)
{
    Show(animation_.Start(kind));
    // An interval of zero or less stops the timer and leaves the start frame showing.
    if (animation_.intervalMs() > 0)
        timer_->start(animation_.intervalMs());
    else
        timer_->stop();
}

void TrayIcon::Show(const TrayFrame& frame)
{
    // An equal frame returns early, so steps that do not change the picture cost no redraw.
    if (frame == frame_)
        return;
    frame_ = frame;
    if (icon_)
        icon_->setIcon(TrayPicture(frame));
}

}  // namespace kiv
