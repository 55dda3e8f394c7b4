#pragma once

#include "automation/script_buttons.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLineEdit;

namespace kiv {

// The page "Buttons": what each of the ten user buttons starts (a script, or a command link
// typed in) and its description.
class ButtonsPage : public QWidget {
    Q_OBJECT
public:
    explicit ButtonsPage(QWidget* parent = nullptr);

    // The boxes list the names below an empty entry.
    void SetNames(const QStringList& names);
    void SetSlots(const std::array<ScriptButton, ScriptButtons::kSlots>& buttons);
    std::array<ScriptButton, ScriptButtons::kSlots> buttonSlots() const;

private:
    struct Row {
        QComboBox* script;
        QLineEdit* description;
    };
    std::array<Row, ScriptButtons::kSlots> rows_{};
};

}  // namespace kiv
