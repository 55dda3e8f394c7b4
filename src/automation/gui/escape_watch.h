#pragma once

#include <QObject>

namespace kiv {

// Notices the Escape key anywhere in the program while it lives, without taking the key
// from the window it was meant for.
class EscapeWatch : public QObject {
    Q_OBJECT

public:
    explicit EscapeWatch(QObject* parent = nullptr);
    ~EscapeWatch() override;

    // Whether Escape was pressed since the last call.
    bool TakePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressed_ = false;
};

}  // namespace kiv
