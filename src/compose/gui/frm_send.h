#pragma once

#include "compose/compose_fields.h"
#include "compose/gui/composer_host.h"
#include "compose/mail_to.h"
#include "compose/spell_checker.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTextEdit;

namespace kiv {

class SignaturePane;
class SpellHighlighter;

// Where a composer's message came from, which decides what closing it does.
enum class ComposeOrigin {
    New,     // closing an unsent message asks once ("Abandon this message?")
    Queued,  // opened from Out: closing asks whether to queue it again
    Draft,   // opened from Draft: closing stores it back as a draft
};

// The values of the message answered, for the placeholders of templates.
struct AnsweredValues {
    QString sender;
    QString sent;
    QString from;
};

// The composer: account, address fields, subject and the other header fields, the editor
// (plain or styled), the signature pane and the attachments. It fills ComposeFields and
// hands them to the program to send at once, queue in Out or keep in Draft. Several can be
// open at once; each deletes itself when closed.
class TfrmSend : public QMainWindow {
    Q_OBJECT

public:
    TfrmSend(ComposerHost& host, QWidget* parent = nullptr);
    ~TfrmSend() override;

    // Set by whoever opens the window: "new", "reply", "forward", "bounce" or "script".
    void SetMode(const QString& mode) { mode_ = mode; }
    const QString& mode() const { return mode_; }
    void SetOrigin(ComposeOrigin origin) { origin_ = origin; }
    void SetReplyReference(const QString& messageId) { inReplyTo_ = messageId; }
    void SetFixedSender(const QString& address) { fixedSender_ = address; }
    void SetAnswered(const AnsweredValues& values) { answered_ = values; }
    // The quote text of the message answered: lines beginning with it are not spell checked.
    void SetQuoteMarker(const QString& quote);

    // Fills the window from stored fields (a message opened from Out or Draft).
    void SetFields(const ComposeFields& fields);
    // What the window holds, as the core takes it.
    ComposeFields Fields() const;

    void SetAddresses(const QStringList& to, const QStringList& cc);
    void SetSubject(const QString& subject);
    // Selects an account the list holds, with its Reply-To and signature; other names are
    // ignored.
    void SelectAccount(const QString& name);
    void SetPlainBody(const QString& text, bool italic = false);
    void SetHtmlBody(const QString& html);
    void PlaceCursor(bool atEnd);
    // Adds a file to the attachments, shown with its icon; the pane shows.
    void AttachFile(const QString& path);
    // A "mailto:" text of the command line or a clicked link.
    void InitMailTo(const QString& text);
    // Applies a template of the templates folder: everything, the body only (replacing the
    // editor's text) or the body added to it.
    enum class TemplateUse { Whole, BodyOnly, BodyAdded };
    void InsertTemplate(const QString& name, TemplateUse use);
    // Rebuilds the template menu from the templates folder.
    void InitTemplates();

    // The toolbar and menu commands. Send always passes the spelling gate, Queue only when
    // it comes from the button or menu.
    void Send();
    void Queue(bool fromButton = true);
    void Draft();
    void SaveAsTemplate();
    // True when the spell check lets the message go.
    bool SpellBeforeSending();
    // Checks the editor's spelling with the dialog; false when cancelled before the end.
    bool CheckSpelling();
    // The end of an immediate send.
    void FinishSending(bool failed);

    bool busy() const { return busy_; }
    QAction* sendAction() const { return send_; }
    QTextEdit* editor() const { return editor_; }
    SpellChecker& speller() { return speller_; }

Q_SIGNALS:
    // The caption changed (the subject): the program's window list follows it.
    void captionChanged(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void BuildForm();
    void ApplySettings();
    void InitLanguages();
    void UpdateCaption();
    void AddressFieldLeft(QPlainTextEdit* field);
    void AccountChanged();
    void StyledToggled(bool on);
    void LeaveFocusedField();
    bool StoreAs(StoreKind kind);
    bool Prepared(const ComposeOutcome& outcome);
    bool CloseAllowed();
    void AskAttachment();
    void RemoveAttachment();

    ComposerHost& host_;
    ComposerSettings settings_;
    QString mode_ = QStringLiteral("new");
    ComposeOrigin origin_ = ComposeOrigin::New;
    QString inReplyTo_;
    QString fixedSender_;
    AnsweredValues answered_;
    QString quoteMarker_;
    bool busy_ = false;            // preparing: no second send, queue or close
    bool sending_ = false;         // handed to the send worker, which this window owns
    bool finished_ = false;        // sent, queued or stored: closes without a question
    bool closeConfirmed_ = false;  // the abandon warning was shown once

    QComboBox* account_ = nullptr;
    QPlainTextEdit* to_ = nullptr;
    QPlainTextEdit* cc_ = nullptr;
    QPlainTextEdit* bcc_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QLineEdit* replyTo_ = nullptr;
    QLineEdit* customName_ = nullptr;
    QLineEdit* customValue_ = nullptr;
    QCheckBox* receipt_ = nullptr;
    QTextEdit* editor_ = nullptr;
    SignaturePane* signature_ = nullptr;
    QListWidget* attachments_ = nullptr;
    QAction* send_ = nullptr;
    QAction* styled_ = nullptr;
    QAction* plainVersion_ = nullptr;
    QAction* signatureOn_ = nullptr;
    QActionGroup* priority_ = nullptr;
    QAction* lowPriority_ = nullptr;
    QAction* highPriority_ = nullptr;
    QMenu* templates_ = nullptr;
    QMenu* languages_ = nullptr;
    SpellChecker speller_;
    SpellHighlighter* highlighter_ = nullptr;
};

}  // namespace kiv
