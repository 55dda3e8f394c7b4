#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kiv {

// The first-run set-up: the first account's name, sender, servers with their security,
// login and password. OK adds the account to the accounts file (mode 0600); Cancel writes
// nothing.
class SetupWizard : public QDialog {
    Q_OBJECT
public:
    explicit SetupWizard(QString accountsFile, QWidget* parent = nullptr);

    // The name of the account written, once OK succeeded: the program's default account.
    const QString& AccountName() const { return accountName_; }

private:
    void Finish();
    QString Problem() const;

    QString accountsFile_;
    QString accountName_;
    QLineEdit* name_;
    QLineEdit* fullName_;
    QLineEdit* email_;
    QLineEdit* popServer_;
    QComboBox* popSecurity_;
    QLineEdit* smtp_;
    QComboBox* smtpSecurity_;
    QCheckBox* smtpAuth_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLabel* problem_;
};

}  // namespace kiv
