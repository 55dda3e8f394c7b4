#pragma once

#include "transfer/account.h"

#include <QTabWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kiv {

// The four pages of one account in the accounts window ("General", "Optional", "Virtual",
// "Privacy") and the moves between their fields and an account.
class AccountPages : public QTabWidget {
    Q_OBJECT
public:
    AccountPages(const QStringList& mailboxes, const QStringList& signatures, QWidget* parent = nullptr);

    // Shows the values a new account starts with.
    void Clear();
    // Shows an account; both encryption password boxes get its password.
    void Load(const Account& account);
    // Puts the fields into an account. Its encryption password changes only when the two
    // password boxes agree; its name and CheckMail are not on these pages.
    void Store(Account& account) const;

    // "Page 1 of 4" for the page shown.
    QString PageText() const;

Q_SIGNALS:
    // The label of the signature list was clicked: show the signatures folder.
    void signaturesFolderRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildGeneral();
    QWidget* BuildOptional(const QStringList& mailboxes, const QStringList& signatures);
    QWidget* BuildVirtual();
    QWidget* BuildPrivacy();
    void UpdateEnabled();

    QLineEdit* fullName_;
    QLineEdit* email_;
    QLineEdit* popServer_;
    QLineEdit* popUser_;
    QLineEdit* popPass_;
    QComboBox* popSecurity_;
    QLineEdit* smtp_;
    QCheckBox* smtpAuth_;
    QComboBox* smtpSecurity_;
    QLineEdit* caFile_;
    QLineEdit* certPin_;
    QCheckBox* skipBig_;
    QLineEdit* skipBigSize_;
    QCheckBox* leaveMail_;
    QLineEdit* leaveMailDays_;
    QCheckBox* sound_;
    QCheckBox* msgAlert_;
    QLineEdit* replyTo_;
    QComboBox* mailbox_;
    QLabel* sigLabel_;
    QComboBox* sig_;
    QLineEdit* tag_;
    QCheckBox* download_;
    QPlainTextEdit* includeList_;
    QCheckBox* dontDownload_;
    QPlainTextEdit* excludeList_;
    QCheckBox* encryptIn_;
    QCheckBox* encryptOut_;
    QLineEdit* encryptPass_;
    QLineEdit* confirmPass_;
    QLabel* warning_;
};

}  // namespace kiv
