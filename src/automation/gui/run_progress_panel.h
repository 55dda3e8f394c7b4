#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace kiv {

// The panel shown while a script runs: the script's name, its length in lines, the line it
// is on, and "Cancel".
class RunProgressPanel : public QFrame {
    Q_OBJECT
public:
    explicit RunProgressPanel(QWidget* parent = nullptr);

    // The name shown for the next run; runs started elsewhere show none.
    void SetScriptName(const QString& name);
    void ShowProgress(int line, int total);
    QPushButton& cancelButton() const { return *cancel_; }

private:
    QLabel* name_;
    QLabel* total_;
    QLabel* line_;
    QPushButton* cancel_;
};

}  // namespace kiv
