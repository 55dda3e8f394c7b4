#pragma once

#include "app/tray_animation.h"

#include <QIcon>
#include <QObject>

class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace kiv {

// The picture of one frame of the tray icon, drawn here: an envelope, with a turning mark
// for the check and send pictures and a growing star for the new-mail ones.
QIcon TrayPicture(const TrayFrame& frame);

// The tray icon where the desktop has a tray (tool tip "KivMail", the pop-up menu given), and
// its animations. Without a tray the animation still keeps its frames, for those who ask.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(QMenu* menu, QObject* parent);

    bool available() const { return icon_ != nullptr; }
    void SetAnimation(RunWindow::TrayAnimation kind);
    RunWindow::TrayAnimation animation() const { return animation_.kind(); }
    const TrayFrame& frame() const { return frame_; }

Q_SIGNALS:
    void doubleClicked();

private:
    void Show(const TrayFrame& frame);

    QSystemTrayIcon* icon_ = nullptr;
    QTimer* timer_;
    TrayAnimation animation_;
    TrayFrame frame_;
};

}  // namespace kiv
