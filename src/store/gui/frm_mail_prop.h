#pragma once

#include "store/mailbox_location.h"
#include "store/mailbox_properties.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kiv {

class MailboxTreeUi;

// The properties window of one mailbox: its own list columns and its password protection.
// A protected mailbox shows its settings only after its password was given.
class TFrmMailProp : public QDialog {
    Q_OBJECT

public:
    // `defaultOrder`: the column order of the settings file, for a mailbox without its own.
    TFrmMailProp(const MailboxLocation& box, const QString& defaultOrder, MailboxTreeUi& ui, QWidget* parent = nullptr);

    bool locked() const { return locked_; }

    void accept() override;

Q_SIGNALS:
    // The privacy label was clicked: the program's privacy options are wanted.
    void privacyOptionsRequested();

private:
    void BuildControls();
    void Lock();
    void ProtectChanged();

    MailboxLocation box_;
    MailboxTreeUi& ui_;
    MailboxColumns columns_;
    bool locked_ = false;
    QCheckBox* custom_ = nullptr;
    std::array<QCheckBox*, kListColumns> columnBoxes_{};
    QCheckBox* protect_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* repeat_ = nullptr;
    QPushButton* ok_ = nullptr;
    QLabel* privacy_ = nullptr;
};

}  // namespace kiv
