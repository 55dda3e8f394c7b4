#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QComboBox;
class QLabel;

namespace kiv {

// The window in which a running script asks the user for a value: the script's prompt in
// bold, a box that lists choices and takes typed text, "Proceed..." and "Cancel Script",
// and a note that the question comes from a script, not from the program.
class TFrmInput : public QDialog {
    Q_OBJECT

public:
    TFrmInput(const QString& prompt, const QStringList& entries, const QString& text, int selected,
              QWidget* parent = nullptr);

    // The text of the box after "Proceed...", nothing after "Cancel Script" or Escape.
    std::optional<QString> Answer() const;

    // Shows the window modally, centred on the screen.
    static std::optional<QString> Ask(const QString& prompt, const QStringList& entries, const QString& text,
                                      int selected, QWidget* parent = nullptr);

    QLabel* promptLabel() const { return prompt_; }
    QComboBox* comboBox() const { return combo_; }

private:
    void CentreOnScreen();

    QLabel* prompt_;
    QComboBox* combo_;
};

}  // namespace kiv
