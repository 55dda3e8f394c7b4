#pragma once

#include "transfer/run_window.h"

namespace kiv {

// One picture of the tray icon: the still picture (number 0), the check pictures 1 to 6
// (sending runs them backwards) or the new-mail pictures 1 to 4.
struct TrayFrame {
    enum class Set { Still, Check, NewMail };
    Set set = Set::Still;
    int number = 0;
    bool operator==(const TrayFrame&) const = default;
};

// The order of the tray icon's pictures: a check runs the check pictures 1 to 6 and again
// every 100 ms, a send runs them from 6 down to 1 and again, new mail shows the new-mail
// pictures 1 to 4 and again every 200 ms, and no animation shows the still picture.
class TrayAnimation {
public:
    using Kind = RunWindow::TrayAnimation;

    // Starts an animation from its first picture, which it returns.
    TrayFrame Start(Kind kind);
    // The next picture of the running animation.
    TrayFrame Step();

    Kind kind() const { return kind_; }
    // Milliseconds between pictures; 0 when nothing animates.
    int intervalMs() const;

private:
    TrayFrame Frame() const;

    Kind kind_ = Kind::None;
    int counter_ = 0;
};

}  // namespace kiv
