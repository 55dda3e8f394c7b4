#pragma once

#include "compose/gui/composer_host.h"
#include "compose/resend.h"
#include "transfer/prepare_queued.h"
#include "transfer/send_settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QMenu;

namespace kiv {

class MailRuns;
class StartUp;
class TFrmMain;
class TfrmSend;

// What the composers take from the rest of the program.
struct ComposerLinks {
    std::function<SendSettings()> sendSettings;  // the settings of an immediate send
    std::function<OutgoingHooks()> outgoingHooks;  // its assistants and scripts
    std::function<QString()> viewSelection;      // the text selected in the message view
    std::function<int()> shownRow;               // the row of the message the view shows, or -1
};

// The open composers and the program's side of them: new messages, replies, forwards and
// bounces of the selected messages, messages of Out and Draft opened for editing, "mailto:"
// texts, templates; storing in Out and Draft and the immediate send.
class Composers : public QObject, public ComposerHost {
    Q_OBJECT

public:
    Composers(TFrmMain& window, StartUp& startUp, MailRuns& runs, ComposerLinks links, QObject* parent = nullptr);
    ~Composers() override;

    TfrmSend* NewMessage();
    void NewFromTemplate(const QString& name);
    void OpenMailTo(const QString& mailto);
    void NewWithAttachments(const QStringList& files);
    // One composer for each selected message of the open mailbox.
    void Resend(ResendMode mode);
    // The selected messages of Out or Draft, each in a composer of its own; they leave
    // their mailbox, and closing the composer stores them again.
    void EditMessages();
    // Shows the composer opened last (the command line's).
    void ShowLast();
    // Closes every composer; false when one refused.
    bool CloseAll();
    // The "New from &Template" menu of the main window.
    void SetTemplateMenu(QMenu* menu);
    void InitTemplates();
    // The "&Window" menu: one item per open composer.
    void FillWindowMenu(QMenu* menu) const;

    QList<TfrmSend*> open() const;

    // ComposerHost
    ComposerSettings Settings() const override;
    QStringList AccountNames() const override;
    std::optional<Account> FindAccount(const QString& name) const override;
    NicknameSeam Nicknames() const override;
    PlaceholderContext Placeholders() const override;
    ComposeOutcome Store(const ComposeFields& fields, StoreKind kind) override;
    ComposeOutcome SendNow(const ComposeFields& fields, QObject* owner, std::function<void(bool failed)> finished) override;
    void SendEnded(bool failed) override;
    void SetStatusText(const QString& text) override;
    void SaveSpellSettings(const SpellGateSettings& settings) override;
    void TemplatesChanged() override;
    void OpenFolder(const QString& folder) override;

private:
    TfrmSend* Create(const QString& mode);
    void PlaceWindow(QWidget* composer) const;
    void ResendRow(int row, ResendMode mode);
    ResendContext ResendContextNow() const;
    PrepareContext Context() const;
    AttachmentRule Rule() const;
    QString AccountsFile() const;

    TFrmMain& window_;
    StartUp& startUp_;
    MailRuns& runs_;
    ComposerLinks links_;
    QList<QPointer<TfrmSend>> open_;
    QPointer<TfrmSend> last_;
    QPointer<QMenu> templateMenu_;
};

}  // namespace kiv
