/*
 * Builds the account window's four tabs and moves values both ways between their widgets and an
 * Account. Load fills every field and then sets which fields are enabled; Store reads them back,
 * trimming the server names and the pin. Six check boxes keep their dependent fields enabled
 * through UpdateEnabled, and clicks on the signature label are caught by the event filter and
 * passed on as a signal.
 */
#include "transfer/gui/account_pages.h"

#include "transfer/account_keys.h"
#include "transfer/gui/security_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kiv {
namespace {

// The text carries its own line breaks, so the label shows it on several lines as written.
const QString kWarning = QStringLiteral(
    "Once the message is encrypted with a certain password, \r\nonly that password can unlock it. Changing the "
    "password \r\nabove will only affect how the future messages are \r\nencrypted. If the password is lost, you "
    "will not be able to \r\nread messages encrypted with that password!");

// Object names are set on each widget so it can be found by name.
QLineEdit* Edit(QWidget* parent, const char* name, bool masked = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    QLineEdit* edit = Edit(parent, name);
    // Up to nine digits and nothing else, so an empty box is accepted; the value stays text in the
    // account.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
    edit->setMaximumWidth(60);
    return edit;
}

QCheckBox* Box(const QString& text, QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A row of widgets, left-aligned.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    // The trailing stretch keeps the row's widgets together at the left.
    row->addStretch();
    return row;
}

QString FilterLetters(bool include, bool exclude)
{
    // "i" for the include list, "e" for the exclude list: both give "ie", neither gives an empty
    // string. Load reads the letters back case-insensitively.
    return QString(include ? QStringLiteral("i") : QString()) + (exclude ? QStringLiteral("e") : QString());
}

}  // namespace

AccountPages::AccountPages(const QStringList& mailboxes, const QStringList& signatures, QWidget* parent)
    : QTabWidget(parent)
{
    // The tabs are added in this order, which is the page order PageText counts.
    setObjectName(QStringLiteral("PageControl"));
    addTab(BuildGeneral(), QStringLiteral("General"));
    addTab(BuildOptional(mailboxes, signatures), QStringLiteral("Optional"));
    addTab(BuildVirtual(), QStringLiteral("Virtual"));
    addTab(BuildPrivacy(), QStringLiteral("Privacy"));
    // toggled fires only on a real change of state, which is why Load also calls UpdateEnabled
    // itself.
    for (QCheckBox* box : {skipBig_, leaveMail_, download_, dontDownload_, encryptIn_, encryptOut_})
        connect(box, &QCheckBox::toggled, this, &AccountPages::UpdateEnabled);
    // Loading a default Account gives every field its new-account value and sets the enabled
    // states.
    Clear();
}

QWidget* AccountPages::BuildGeneral()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* sender = new QFormLayout;
    sender->addRow(QStringLiteral("Full &Name:"), fullName_ = Edit(page, "EditName"));
    sender->addRow(QStringLiteral("E-&mail Address:"), email_ = Edit(page, "EditEmail"));
    layout->addLayout(sender);

    auto* pop = new QGroupBox(QStringLiteral(" POP Settings "), page);
    auto* popForm = new QFormLayout(pop);
    popForm->addRow(QStringLiteral("&POP Server:"), popServer_ = Edit(pop, "EditPOPServer"));
    popForm->addRow(QStringLiteral("&Username:"), popUser_ = Edit(pop, "EditUser"));
    popForm->addRow(QStringLiteral("Pass&word:"), popPass_ = Edit(pop, "EditPassword", true));
    popForm->addRow(QStringLiteral("Securit&y:"), popSecurity_ = MakeSecurityCombo(ServerRole::Pop, pop));
    popSecurity_->setObjectName(QStringLiteral("ComboPOPSecurity"));
    layout->addWidget(pop);

    auto* smtp = new QGroupBox(QStringLiteral(" SMTP Settings "), page);
    auto* smtpForm = new QFormLayout(smtp);
    smtpForm->addRow(QStringLiteral("&Server:"), smtp_ = Edit(smtp, "EditSMTP"));
    // An empty label keeps the check box in the form's field column.
    smtpForm->addRow(QString(), smtpAuth_ = Box(QStringLiteral("Use Authentication"), smtp, "chkSMTPAuth"));
    smtpForm->addRow(QStringLiteral("Sec&urity:"), smtpSecurity_ = MakeSecurityCombo(ServerRole::Smtp, smtp));
    smtpSecurity_->setObjectName(QStringLiteral("ComboSMTPSecurity"));
    layout->addWidget(smtp);

    auto* trust = new QGroupBox(QStringLiteral(" Server Certificate "), page);
    auto* trustForm = new QFormLayout(trust);
    trustForm->addRow(QStringLiteral("Extra &CA file:"), caFile_ = Edit(trust, "EditCAFile"));
    trustForm->addRow(QStringLiteral("SHA-256 p&in:"), certPin_ = Edit(trust, "EditCertPin"));
    layout->addWidget(trust);
    layout->addStretch();
    return page;
}

QWidget* AccountPages::BuildOptional(const QStringList& mailboxes, const QStringList& signatures)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* advanced = new QGroupBox(QStringLiteral("Advanced POP Settings "), page);
    auto* advancedLayout = new QVBoxLayout(advanced);
    skipBig_ = Box(QStringLiteral("Sk&ip messages over"), advanced, "chkSkipBig");
    skipBigSize_ = NumberEdit(advanced, "EditSkipBig");
    advancedLayout->addLayout(Row({skipBig_, skipBigSize_, new QLabel(QStringLiteral("kb in size"), advanced)}));
    leaveMail_ = Box(QStringLiteral("&Leave mail on server for"), advanced, "chkLMOS");
    leaveMailDays_ = NumberEdit(advanced, "EditLMOSDays");
    advancedLayout->addLayout(Row({leaveMail_, leaveMailDays_, new QLabel(QStringLiteral("days"), advanced)}));
    sound_ = Box(QStringLiteral("&Sound"), advanced, "chkSound");
    msgAlert_ = Box(QStringLiteral("&Message box"), advanced, "chkMsgAlert");
    advancedLayout->addLayout(Row({new QLabel(QStringLiteral("Alerts on new mail:"), advanced), sound_, msgAlert_}));
    layout->addWidget(advanced);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Reply-To address:"), replyTo_ = Edit(page, "EditReplyTo"));
    // Editable, so a mailbox not in the list can be typed; Store takes whatever text is shown.
    mailbox_ = new QComboBox(page);
    mailbox_->setObjectName(QStringLiteral("ComboMailbox"));
    mailbox_->setEditable(true);
    mailbox_->addItems(mailboxes);
    form->addRow(QStringLiteral("Des&tination mailbox:"), mailbox_);
    sig_ = new QComboBox(page);
    sig_->setObjectName(QStringLiteral("ComboSig"));
    // Not editable: only listed signatures can be chosen.
    sig_->addItems(signatures);
    sigLabel_ = new QLabel(QStringLiteral("De&fault Signature:"), page);
    sigLabel_->setBuddy(sig_);
    sigLabel_->setCursor(Qt::PointingHandCursor);
    sigLabel_->setToolTip(QStringLiteral("Open the signatures folder"));
    // The label's clicks go through this widget's eventFilter.
    sigLabel_->installEventFilter(this);
    form->addRow(sigLabel_, sig_);
    form->addRow(QStringLiteral("&Optional signature tag:"), tag_ = Edit(page, "EditTag"));
    form->addRow(QString(), new QLabel(QStringLiteral("(Replaced for %tag% string in signature)"), page));
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget* AccountPages::BuildVirtual()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(download_ = Box(QStringLiteral("Download only if message sent TO:"), page, "cbDownload"));
    // Enabled only while its check box above is ticked.
    layout->addWidget(includeList_ = new QPlainTextEdit(page));
    includeList_->setObjectName(QStringLiteral("MemoDownload"));
    layout->addWidget(dontDownload_ = Box(QStringLiteral("Don't download if message sent TO:"), page, "cbDontDownload"));
    layout->addWidget(excludeList_ = new QPlainTextEdit(page));
    excludeList_->setObjectName(QStringLiteral("MemoDontDownload"));
    return page;
}

QWidget* AccountPages::BuildPrivacy()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* privacy = new QGroupBox(QStringLiteral(" E-mail Privacy and Security "), page);
    auto* privacyLayout = new QVBoxLayout(privacy);
    privacyLayout->addWidget(encryptIn_ = Box(QStringLiteral("Encrypt incoming messages"), privacy, "cbEncryptIn"));
    privacyLayout->addWidget(
        encryptOut_ = Box(QStringLiteral("Encrypt outgoing messages after they are sent"), privacy, "cbEncryptOut"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Use password:"), encryptPass_ = Edit(privacy, "EditEncryptPass", true));
    form->addRow(QStringLiteral("Confirm password:"), confirmPass_ = Edit(privacy, "EditConfirmPass", true));
    privacyLayout->addLayout(form);
    // Enabled together with the password boxes, only while some encryption is on.
    privacyLayout->addWidget(warning_ = new QLabel(kWarning, privacy));
    warning_->setObjectName(QStringLiteral("LabelWarning"));
    layout->addWidget(privacy);
    layout->addStretch();
    return page;
}

void AccountPages::Clear()
{
    Load(Account());
}

void AccountPages::Load(const Account& account)
{
    fullName_->setText(account.fullName);
    email_->setText(account.email);
    popServer_->setText(account.popServer);
    popUser_->setText(account.popUser);
    popPass_->setText(account.popPass);
    // The security combo is set through ShowSecurity and read back through ChosenSecurity in
    // Store.
    ShowSecurity(popSecurity_, account.popSecurity);
    smtp_->setText(account.smtp);
    smtpAuth_->setChecked(account.smtpAuth);
    ShowSecurity(smtpSecurity_, account.smtpSecurity);
    caFile_->setText(account.caFile);
    certPin_->setText(account.certPin);
    skipBig_->setChecked(account.skipBig);
    skipBigSize_->setText(account.skipBigSize);
    leaveMail_->setChecked(account.leaveMail);
    leaveMailDays_->setText(account.leaveMailDays);
    sound_->setChecked(account.sound);
    msgAlert_->setChecked(account.msgAlert);
    replyTo_->setText(account.replyTo);
    // Shows TargetMailbox(), while Store writes the shown text into `mailbox`.
    mailbox_->setCurrentText(account.TargetMailbox());
    // A signature not in the list gives findText -1, which leaves the combo with no selection.
    sig_->setCurrentIndex(sig_->findText(account.sig));
    tag_->setText(account.tag);
    // Each letter ticks its own box, so the two lists can be on at once.
    download_->setChecked(account.filterDownload.contains(u'i', Qt::CaseInsensitive));
    // The stored address list is shown one address per line; Store turns the lines back with
    // AddressListValue.
    includeList_->setPlainText(AddressListLines(account.includeDownload).join(u'\n'));
    dontDownload_->setChecked(account.filterDownload.contains(u'e', Qt::CaseInsensitive));
    excludeList_->setPlainText(AddressListLines(account.excludeDownload).join(u'\n'));
    encryptIn_->setChecked(account.encryptIn);
    encryptOut_->setChecked(account.encryptOut);
    encryptPass_->setText(account.encryptPass);
    // Both boxes get the same password, so Store keeps it unless the user changes only one of
    // them.
    confirmPass_->setText(account.encryptPass);
    // Called here because setChecked with the state a box already has emits no toggled signal.
    UpdateEnabled();
}

void AccountPages::Store(Account& account) const
{
    account.fullName = fullName_->text();
    account.email = email_->text();
    // Server names and the pin are trimmed; the other texts are stored as typed.
    account.popServer = popServer_->text().trimmed();
    account.popUser = popUser_->text();
    account.popPass = popPass_->text();
    account.popSecurity = ChosenSecurity(popSecurity_);
    account.smtp = smtp_->text().trimmed();
    account.smtpAuth = smtpAuth_->isChecked();
    account.smtpSecurity = ChosenSecurity(smtpSecurity_);
    account.caFile = caFile_->text();
    account.certPin = certPin_->text().trimmed();
    account.skipBig = skipBig_->isChecked();
    account.skipBigSize = skipBigSize_->text();
    account.leaveMail = leaveMail_->isChecked();
    account.leaveMailDays = leaveMailDays_->text();
    account.sound = sound_->isChecked();
    account.msgAlert = msgAlert_->isChecked();
    account.replyTo = replyTo_->text();
    account.mailbox = mailbox_->currentText();
    account.sig = sig_->currentText();
    account.tag = tag_->text();
    // Only the letters of the ticked boxes are stored; an unticked box's list text is still stored
    // below.
    account.filterDownload = FilterLetters(download_->isChecked(), dontDownload_->isChecked());
    account.includeDownload = AddressListValue(includeList_->toPlainText());
    account.excludeDownload = AddressListValue(excludeList_->toPlainText());
    account.encryptIn = encryptIn_->isChecked();
    account.encryptOut = encryptOut_->isChecked();
    // When the boxes differ, the account keeps the encryption password it had.
    if (encryptPass_->text() == confirmPass_->text())
        account.encryptPass = encryptPass_->text();
}

QString AccountPages::PageText() const
{
    // The current index is zero-based, so the second tab gives "Page 2 of 4".
    return QStringLiteral("Page %1 of %2").arg(currentIndex() + 1).arg(count());
}

bool AccountPages::eventFilter(QObject* watched, QEvent* event)
{
    // The release is not consumed: the event still goes on to the base class.
    if (watched == sigLabel_ && event->type() == QEvent::MouseButtonRelease)
        Q_EMIT signaturesFolderRequested();
    return QTabWidget::eventFilter(watched, event);
}

void AccountPages::UpdateEnabled()
{
    skipBigSize_->setEnabled(skipBig_->isChecked());
    leaveMailDays_->setEnabled(leaveMail_->isChecked());
    includeList_->setEnabled(download_->isChecked());
    excludeList_->setEnabled(dontDownload_->isChecked());
    // Either encryption box enables the password boxes and the warning.
    const bool encrypting = encryptIn_->isChecked() || encryptOut_->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{encryptPass_, confirmPass_, warning_})
        widget->setEnabled(encrypting);
}

}  // namespace kiv
