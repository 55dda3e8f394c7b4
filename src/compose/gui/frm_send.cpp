/*
 * A main window for writing one mail message: it builds the address, subject and header fields, a
 * body editor, a signature pane and an attachment strip, and collects them into ComposeFields, or
 * fills them from one. Every outside need goes through the shared ComposerHost: account lookup,
 * nickname resolution, storing in Out or Draft, and the immediate send with its later completion
 * callback. Templates, mailto text and stored messages are poured in through InsertTemplate,
 * InitMailTo and SetFields. The busy_, sending_, finished_ and closeConfirmed_ flags decide
 * whether a close is refused, asked about, turned into a store, or accepted.
 */
#include "compose/gui/frm_send.h"

#include "compose/editor_lines.h"
#include "compose/gui/signature_pane.h"
#include "compose/gui/spell_dialog.h"
#include "compose/gui/spell_highlighter.h"
#include "compose/gui/template_menu.h"
#include "compose/named_text_files.h"
#include "compose/template_file.h"
#include "ui/gui/message_boxes.h"
#include "ui/gui/notice_window.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>

namespace kiv {
namespace {

// Fixed height of the attachment strip in pixels, so it never takes space from the editor.
constexpr int kAttachmentPaneHeight = 53;
constexpr int kAddressLines = 2;

// Builds a To, Cc or Bcc box. It is a wrapping plain-text field of fixed height that Tab leaves
// instead of typing a tab.
QPlainTextEdit* AddressField(const QString& name, QWidget* parent)
{
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setTabChangesFocus(true);
    field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Example: with a line spacing of 16, a document margin of 4 and a frame of 1, margins is 2 *
    // (4 + 1) = 10, so the height is 16 * 2 + 10 + 8 = 50. That shows two lines plus half a line
    // of slack.
    const int line = field->fontMetrics().lineSpacing();
    const int margins = 2 * (int(field->document()->documentMargin()) + field->frameWidth());
    field->setFixedHeight(line * kAddressLines + margins + line / 2);
    return field;
}

QLineEdit* LineField(const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    return field;
}

// Each entry becomes its own line after whatever the field already holds. Nothing is resolved
// here; callers run AddressFieldLeft afterwards when they need that.
void AppendLines(QPlainTextEdit* field, const QStringList& lines)
{
    for (const QString& line : lines)
        field->appendPlainText(line);
}

// Adds text at the end of the editor, each line a paragraph of its own, always as plain text:
// a line that looks like markup stays as written.
void AppendParagraphs(QTextEdit* editor, const QString& text)
{
    // Each line after the first gets a new block. The first line also gets one unless the document
    // is still empty, so "a\r\nb" added to an empty editor gives exactly two paragraphs, with no
    // blank one before them.
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    for (const QString& line : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')) {
        if (!editor->document()->isEmpty())
            end.insertBlock();
        end.insertText(line);
    }
}

// Only local file URLs count, so a drag of web links or of nothing (null data) yields an empty
// list and is refused.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    for (const QUrl& url : data ? data->urls() : QList<QUrl>()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

}  // namespace

// The order matters. BuildMenus uses signature_ from BuildForm. ApplySettings needs the Styled,
// Signature and language actions from BuildMenus. InitTemplates fills the Templates menu that
// BuildMenus created.
TfrmSend::TfrmSend(ComposerHost& host, QWidget* parent) : QMainWindow(parent), host_(host), settings_(host.Settings())
{
    setObjectName(QStringLiteral("TfrmSend"));
    // Closing deletes the window, so a finished send or store ends its life through close().
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    BuildForm();
    BuildMenus();
    ApplySettings();
    InitTemplates();
    UpdateCaption();
}

TfrmSend::~TfrmSend() = default;

void TfrmSend::BuildForm()
{
    auto* form = new QWidget(this);
    auto* fields = new QFormLayout;
    account_ = new QComboBox(form);
    account_->setObjectName(QStringLiteral("Account"));
    to_ = AddressField(QStringLiteral("To"), form);
    cc_ = AddressField(QStringLiteral("Cc"), form);
    bcc_ = AddressField(QStringLiteral("Bcc"), form);
    subject_ = LineField(QStringLiteral("Subject"), form);
    replyTo_ = LineField(QStringLiteral("ReplyTo"), form);
    customName_ = LineField(QStringLiteral("CustomName"), form);
    customValue_ = LineField(QStringLiteral("CustomValue"), form);
    receipt_ = new QCheckBox(QStringLiteral("Return &receipt"), form);
    receipt_->setObjectName(QStringLiteral("ReturnReceipt"));
    auto* custom = new QHBoxLayout;
    custom->addWidget(customName_, 1);
    custom->addWidget(customValue_, 2);
    fields->addRow(QStringLiteral("&Account:"), account_);
    fields->addRow(QStringLiteral("&To:"), to_);
    fields->addRow(QStringLiteral("&Cc:"), cc_);
    fields->addRow(QStringLiteral("&Bcc:"), bcc_);
    fields->addRow(QStringLiteral("&Subject:"), subject_);
    fields->addRow(QStringLiteral("Reply-T&o:"), replyTo_);
    auto* customLabel = new QLabel(QStringLiteral("&Header:"), form);
    customLabel->setBuddy(customName_);
    fields->addRow(customLabel, custom);
    fields->addRow(QString(), receipt_);

    editor_ = new QTextEdit(form);
    editor_->setObjectName(QStringLiteral("Editor"));
    // The signature pane resolves its files against the signatures folder and the program folder
    // from the settings read at construction.
    signature_ = new SignaturePane(settings_.signaturesFolder, settings_.programFolder, form);
    attachments_ = new QListWidget(form);
    attachments_->setObjectName(QStringLiteral("Attachments"));
    attachments_->setViewMode(QListView::ListMode);
    attachments_->setFlow(QListView::LeftToRight);
    attachments_->setFixedHeight(kAttachmentPaneHeight);
    attachments_->hide();
    auto* panes = new QSplitter(Qt::Vertical, form);
    panes->addWidget(editor_);
    panes->addWidget(signature_);
    panes->setStretchFactor(0, 4);
    panes->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(form);
    layout->addLayout(fields);
    layout->addWidget(panes, 1);
    layout->addWidget(attachments_);
    setCentralWidget(form);

    // The window filters the three address fields so that losing focus resolves their nicknames
    // (see eventFilter).
    for (QPlainTextEdit* field : {to_, cc_, bcc_})
        field->installEventFilter(this);
    connect(subject_, &QLineEdit::textChanged, this, &TfrmSend::UpdateCaption);
    connect(account_, &QComboBox::currentTextChanged, this, &TfrmSend::AccountChanged);
    connect(signature_, &SignaturePane::signatureChosen, this,
            [this] { signature_->LoadSignature(account_->currentText(), host_.Placeholders()); });
    // Filled last, after replyTo_ and signature_ exist, because a change of the current account
    // text runs AccountChanged, which writes to both.
    account_->addItems(host_.AccountNames());
}

void TfrmSend::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    send_ = file->addAction(settings_.sendWithAltN ? QStringLiteral("Se&nd") : QStringLiteral("&Send"), this,
                            [this] { Send(); });
    send_->setObjectName(QStringLiteral("Send"));
    QAction* queue = file->addAction(QStringLiteral("&Queue"), this, [this] { Queue(); });
    QAction* draft = file->addAction(QStringLiteral("&Draft Message"), this, [this] { Draft(); });
    file->addSeparator();
    file->addAction(QStringLiteral("&Attach File..."), this, &TfrmSend::AskAttachment);
    file->addAction(QStringLiteral("&Remove Attachment"), this, &TfrmSend::RemoveAttachment);
    file->addSeparator();
    file->addAction(QStringLiteral("&Close"), this, &QWidget::close);

    QMenu* format = menuBar()->addMenu(QStringLiteral("F&ormat"));
    styled_ = format->addAction(QStringLiteral("S&tyled"));
    styled_->setCheckable(true);
    connect(styled_, &QAction::toggled, this, &TfrmSend::StyledToggled);
    plainVersion_ = format->addAction(QStringLiteral("Include Plain &Version when Sending Styled"));
    plainVersion_->setCheckable(true);
    format->addSeparator();
    // Makes one checkable character-format action. Triggering it merges bold, italic or underline
    // into the editor's current format, and the action is enabled only while Styled is checked.
    const auto style = [this, format](const QString& text, const QKeySequence& key, auto apply) {
        QAction* item = format->addAction(text);
        item->setShortcut(key);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, apply](bool on) {
            QTextCharFormat look;
            apply(look, on);
            editor_->mergeCurrentCharFormat(look);
        });
        connect(styled_, &QAction::toggled, item, &QAction::setEnabled);
        // Starts disabled because ApplySettings unchecking an already unchecked Styled emits no
        // toggled signal.
        item->setEnabled(false);
        return item;
    };
    QAction* bold = style(QStringLiteral("&Bold"), QKeySequence::Bold,
                          [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    QAction* italic = style(QStringLiteral("&Italic"), QKeySequence::Italic,
                            [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    QAction* underline = style(QStringLiteral("&Underline"), QKeySequence::Underline,
                               [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });

    QMenu* options = menuBar()->addMenu(QStringLiteral("O&ptions"));
    priority_ = new QActionGroup(this);
    QMenu* priority = options->addMenu(QStringLiteral("&Priority"));
    lowPriority_ = priority->addAction(QStringLiteral("&Low"));
    QAction* normal = priority->addAction(QStringLiteral("&Normal"));
    highPriority_ = priority->addAction(QStringLiteral("&High"));
    // The group is exclusive by default, so only one priority is checked at a time. The order of
    // adding (Low, Normal, High) puts Normal at index 1, which SetFields relies on.
    for (QAction* item : {lowPriority_, normal, highPriority_}) {
        item->setCheckable(true);
        priority_->addAction(item);
    }
    normal->setChecked(true);
    signatureOn_ = options->addAction(QStringLiteral("Signat&ure"));
    signatureOn_->setCheckable(true);
    // Both states are also set directly in ApplySettings, since setChecked with an unchanged state
    // does not emit toggled.
    connect(signatureOn_, &QAction::toggled, signature_, &QWidget::setVisible);
    options->addAction(QStringLiteral("Check &Spelling"), this, [this] { CheckSpelling(); });
    languages_ = options->addMenu(QStringLiteral("Spelling &Language"));
    languages_->setObjectName(QStringLiteral("SpellingLanguage"));
    options->addAction(QStringLiteral("Sa&ve Signature"), this, [this] { signature_->SaveSignature(); });
    options->addMenu(signature_->insertMenu());

    templates_ = menuBar()->addMenu(QStringLiteral("&Templates"));
    templates_->setObjectName(QStringLiteral("Templates"));

    QToolBar* tools = addToolBar(QStringLiteral("Mail"));
    tools->setObjectName(QStringLiteral("MailToolbar"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* item : {send_, queue, draft, styled_, bold, italic, underline, signatureOn_})
        tools->addAction(item);
}

void TfrmSend::ApplySettings()
{
    // Without wrapAll the editor keeps its default wrapping, and Fields then sends the text
    // unwrapped (width 0).
    if (settings_.wrapAll) {
        editor_->setLineWrapMode(QTextEdit::FixedColumnWidth);
        editor_->setLineWrapColumnOrWidth(settings_.wrapAllAt);
    }
    editor_->setFont(settings_.bodyFont);
    editor_->setTextColor(settings_.bodyColour);
    signature_->SetLook(settings_.signatureFont, settings_.signatureColour, settings_.bodyFont, settings_.bodyColour);
    signatureOn_->setChecked(settings_.showSignature);
    signature_->setVisible(settings_.showSignature);
    styled_->setChecked(settings_.styled);
    StyledToggled(settings_.styled);
    InitLanguages();
    // Underlining is attached only when a dictionary was loaded by InitLanguages just above.
    if (settings_.underlineMisspelled && speller_.loaded())
        highlighter_ = new SpellHighlighter(editor_->document(), speller_);
    // AccountChanged is called explicitly because selecting an account that is already current, or
    // not found, emits no signal. The Reply-To and signature would then stay unset.
    SelectAccount(settings_.defaultAccount);
    AccountChanged();
}

// Every installed dictionary is offered by its language's name; the one of the settings (or
// the nearest) is taken first.
void TfrmSend::InitLanguages()
{
    const QList<SpellDictionary> installed = InstalledDictionaries();
    if (const std::optional<SpellDictionary> dictionary = PickDictionary(installed, settings_.spellLanguage))
        speller_.Load(*dictionary);
    auto* choices = new QActionGroup(languages_);
    // Picking a language reloads the speller and re-underlines the existing text against the new
    // dictionary.
    for (const SpellDictionary& dictionary : installed) {
        QAction* item = languages_->addAction(dictionary.name, this, [this, dictionary] {
            speller_.Load(dictionary);
            if (highlighter_)
                highlighter_->rehighlight();
        });
        item->setCheckable(true);
        // Only the dictionary whose language matches the loaded one starts checked. If none was
        // loaded, none is.
        item->setChecked(dictionary.language == speller_.language());
        choices->addAction(item);
    }
    languages_->setEnabled(!installed.isEmpty());
}

void TfrmSend::SetQuoteMarker(const QString& quote)
{
    quoteMarker_ = quote;
    if (highlighter_)
        highlighter_->SetQuoteText(quote);
}

// A blank or whitespace-only subject gives the caption "New Message". Listeners get the same title
// through captionChanged.
void TfrmSend::UpdateCaption()
{
    const QString subject = subject_->text().trimmed();
    setWindowTitle(subject.isEmpty() ? QStringLiteral("New Message") : subject);
    Q_EMIT captionChanged(windowTitle());
}

bool TfrmSend::eventFilter(QObject* watched, QEvent* event)
{
    // Only the three filtered address fields are handled here. The event is still passed on, so
    // normal focus handling is untouched.
    if (event->type() == QEvent::FocusOut && (watched == to_ || watched == cc_ || watched == bcc_))
        AddressFieldLeft(static_cast<QPlainTextEdit*>(watched));
    return QMainWindow::eventFilter(watched, event);
}

void TfrmSend::AddressFieldLeft(QPlainTextEdit* field)
{
    // Nicknames are replaced by their addresses. The text is rewritten only when resolution
    // changed it, because setPlainText resets the cursor and the undo history.
    const QString resolved = ResolveAddresses(field->toPlainText(), host_.Nicknames());
    if (resolved != field->toPlainText())
        field->setPlainText(resolved);
    UpdateCaption();
}

// A chosen account brings its Reply-To address and its signature.
void TfrmSend::AccountChanged()
{
    // An account name the host does not know leaves Reply-To and the signature as they were.
    const std::optional<Account> account = host_.FindAccount(account_->currentText());
    if (!account)
        return;
    replyTo_->setText(account->replyTo);
    signature_->Select(account->sig);
}

void TfrmSend::SelectAccount(const QString& name)
{
    // The match ignores case. A name that is not in the list keeps the current selection.
    const int index = account_->findText(name, Qt::MatchFixedString);
    if (index >= 0)
        account_->setCurrentIndex(index);
}

// Switching styled text off keeps the words and drops their formatting.
void TfrmSend::StyledToggled(bool on)
{
    // The editor accepts pasted and dropped rich text only while styled.
    editor_->setAcceptRichText(on);
    // Rewriting the document with its own plain text drops every character format, including font
    // and colour runs.
    if (!on && editor_->document()->toPlainText() != editor_->toHtml())
        editor_->setPlainText(editor_->toPlainText());
}

// --- Fields ---

ComposeFields TfrmSend::Fields() const
{
    ComposeFields f;
    f.account = account_->currentText();
    f.to = to_->toPlainText();
    f.cc = cc_->toPlainText();
    f.bcc = bcc_->toPlainText();
    f.subject = subject_->text();
    f.replyTo = replyTo_->text();
    f.customName = customName_->text();
    f.customValue = customValue_->text();
    f.returnReceipt = receipt_->isChecked();
    // Normal is the fallback when neither Low nor High is checked.
    f.priority = lowPriority_->isChecked()    ? TmsPriority::ptLow
                 : highPriority_->isChecked() ? TmsPriority::ptHigh
                                              : TmsPriority::ptNormal;
    // The plain text is the editor's text broken as the user sees it. For example, with wrapAllAt
    // 70 a paragraph of 100 characters with a blank near column 60 becomes two lines joined by a
    // newline.
    f.plainText = WrappedLines(editor_->toPlainText(), settings_.wrapAll ? settings_.wrapAllAt : 0).join(u'\n');
    f.styled = styled_->isChecked();
    // HTML is collected only for styled messages. Otherwise f.html stays empty.
    if (f.styled)
        f.html = editor_->toHtml();
    f.includePlainVersion = plainVersion_->isChecked();
    f.signature = signature_->text();
    f.signatureOn = signatureOn_->isChecked();
    f.signatureLook = signature_->Look();
    // The full paths are kept in the item data in list order. The visible text is only the file
    // name.
    for (int row = 0; row < attachments_->count(); ++row)
        f.attachments << attachments_->item(row)->data(Qt::UserRole).toString();
    // mode_, inReplyTo_ and fixedSender_ are not shown on the form. They pass unchanged from
    // SetFields to Fields.
    f.mode = mode_;
    f.inReplyTo = inReplyTo_;
    f.fixedSender = fixedSender_;
    return f;
}

void TfrmSend::SetFields(const ComposeFields& f)
{
    SelectAccount(f.account);
    to_->setPlainText(f.to);
    cc_->setPlainText(f.cc);
    bcc_->setPlainText(f.bcc);
    subject_->setText(f.subject);
    replyTo_->setText(f.replyTo);
    customName_->setText(f.customName);
    customValue_->setText(f.customValue);
    receipt_->setChecked(f.returnReceipt);
    lowPriority_->setChecked(f.priority == TmsPriority::ptLow);
    highPriority_->setChecked(f.priority == TmsPriority::ptHigh);
    // Index 1 of the group is the Normal action, by the order BuildMenus added them.
    if (f.priority == TmsPriority::ptNormal)
        priority_->actions().at(1)->setChecked(true);
    plainVersion_->setChecked(f.includePlainVersion);
    // SetHtmlBody and SetPlainBody also set the Styled check, so the format actions and rich-text
    // acceptance follow the stored message.
    if (f.styled)
        SetHtmlBody(f.html);
    else
        SetPlainBody(f.plainText);
    signatureOn_->setChecked(f.signatureOn);
    // An empty stored signature leaves whatever the account selection already loaded into the
    // pane.
    if (!f.signature.isEmpty())
        signature_->memo()->setPlainText(f.signature);
    // Paths are appended to any attachments already listed, and missing files still get an entry.
    for (const QString& path : f.attachments)
        AttachFile(path);
    mode_ = f.mode;
    inReplyTo_ = f.inReplyTo;
    fixedSender_ = f.fixedSender;
}

// The new addresses are appended to the fields, then both fields are resolved as if the user had
// left them.
void TfrmSend::SetAddresses(const QStringList& to, const QStringList& cc)
{
    AppendLines(to_, to);
    AppendLines(cc_, cc);
    AddressFieldLeft(to_);
    AddressFieldLeft(cc_);
}

void TfrmSend::SetSubject(const QString& subject)
{
    subject_->setText(subject);
}

void TfrmSend::SetPlainBody(const QString& text, bool italic)
{
    // Unchecking Styled first strips formatting from the old content before it is cleared. The
    // italic choice then applies to the inserted text.
    styled_->setChecked(false);
    editor_->clear();
    editor_->setFontItalic(italic);
    editor_->insertPlainText(text);
}

void TfrmSend::SetHtmlBody(const QString& html)
{
    // Checking Styled first enables the format actions and rich-text acceptance before the HTML
    // goes in.
    styled_->setChecked(true);
    editor_->setHtml(html);
}

void TfrmSend::PlaceCursor(bool atEnd)
{
    editor_->moveCursor(atEnd ? QTextCursor::End : QTextCursor::Start);
    editor_->setFocus();
}

// --- Attachments ---

void TfrmSend::AttachFile(const QString& path)
{
    const QFileInfo info(path);
    // A path that does not exist is still attached, marked with a warning icon instead of the
    // file's own icon.
    const QIcon icon = info.exists() ? QFileIconProvider().icon(info)
                                     : style()->standardIcon(QStyle::SP_MessageBoxWarning);
    auto* item = new QListWidgetItem(icon, info.fileName(), attachments_);
    item->setData(Qt::UserRole, path);
    item->setToolTip(path);
    // The strip, hidden while empty, appears with the first attachment.
    attachments_->show();
}

void TfrmSend::AskAttachment()
{
    for (const QString& file : QFileDialog::getOpenFileNames(this, QStringLiteral("Attach File")))
        AttachFile(file);
}

void TfrmSend::RemoveAttachment()
{
    // With no current item this deletes nothing. The strip is hidden again once the last item is
    // gone.
    delete attachments_->currentItem();
    attachments_->setVisible(attachments_->count() > 0);
}

void TfrmSend::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmSend::dropEvent(QDropEvent* event)
{
    for (const QString& file : DroppedFiles(event->mimeData()))
        AttachFile(file);
    // Files are attached in the order the drag listed them.
    event->acceptProposedAction();
}

// --- mailto and templates ---

void TfrmSend::InitMailTo(const QString& text)
{
    // The free function parses the mailto text. Its addresses are appended without nickname
    // resolution, and the subject and body are taken only when present.
    const MailToFields mail = kiv::InitMailTo(text);
    AppendLines(to_, mail.to);
    AppendLines(cc_, mail.cc);
    AppendLines(bcc_, mail.bcc);
    if (!mail.subject.isEmpty())
        subject_->setText(mail.subject);
    if (!mail.body.isEmpty())
        AppendParagraphs(editor_, mail.body);
    // Focus goes to the first thing still needing input, as chosen by the parser: To, the subject,
    // or otherwise the body.
    QWidget* focus = mail.focus == MailToFocus::To ? static_cast<QWidget*>(to_)
                     : mail.focus == MailToFocus::Subject ? static_cast<QWidget*>(subject_)
                                                          : static_cast<QWidget*>(editor_);
    focus->setFocus();
}

void TfrmSend::InitTemplates()
{
    InitTemplateMenu(templates_, settings_.templatesFolder,
                     {[this](const QString& name) {
                          // An empty name from the menu means no template was picked, so nothing
                          // happens.
                          if (!name.isEmpty())
                              InsertTemplate(name, TemplateUse::Whole);
                      },
                      [this] { SaveAsTemplate(); }, [this] { host_.OpenFolder(settings_.templatesFolder); }});
    const QStringList names = ListTextFileNames(settings_.templatesFolder);
    // Two submenus list the same names. One opens a template's body only, replacing the editor;
    // the other adds the body to the current text.
    const std::pair<const char*, TemplateUse> bodyMenus[] = {{"Open Template &Body", TemplateUse::BodyOnly},
                                                             {"&Insert Template Body", TemplateUse::BodyAdded}};
    templates_->addSeparator();
    for (const auto& [title, use] : bodyMenus) {
        QMenu* menu = templates_->addMenu(QLatin1String(title));
        for (const QString& name : names)
            menu->addAction(QString(name).replace(u'&', QStringLiteral("&&")), this,
                            [this, name, use = use] { InsertTemplate(name, use); });
    }
}

void TfrmSend::InsertTemplate(const QString& name, TemplateUse use)
{
    const std::optional<QString> path = TextFilePath(settings_.templatesFolder, name);
    // A name with no file in the templates folder does nothing.
    if (!path)
        return;
    TemplateTarget target;
    // Whole replaces fields and body, BodyOnly keeps the fields but replaces the body, and
    // BodyAdded keeps both.
    target.fieldsKept = use != TemplateUse::Whole;
    target.bodyKept = use == TemplateUse::BodyAdded;
    target.account = account_->currentText();
    for (int i = 0; i < account_->count(); ++i)
        target.accountNames << account_->itemText(i);
    target.signatureNames = signature_->Names();
    // Details of the answered message are passed so the template's placeholders can name its
    // sender, date and From.
    target.sender = answered_.sender;
    target.sent = answered_.sent;
    target.from = answered_.from;
    // A template that cannot be read or planned leaves the window untouched.
    const std::optional<TemplateInsertion> plan = PlanTemplateInsertion(*path, target, host_.Placeholders());
    if (!plan)
        return;
    if (plan->clearAddressFields) {
        for (QPlainTextEdit* field : {to_, cc_, bcc_})
            field->clear();
    }
    if (plan->clearEditor)
        editor_->clear();
    const NicknameSeam nicknames = host_.Nicknames();
    const std::pair<const QStringList&, QPlainTextEdit*> directives[] = {{plan->to, to_}, {plan->cc, cc_}, {plan->bcc, bcc_}};
    // Each template value may hold several addresses. They are parsed with nicknames, appended,
    // and then the field is resolved once, but only if it received something.
    for (const auto& [values, field] : directives) {
        for (const QString& value : values)
            AppendLines(field, ParseAddresses(value, nicknames));
        if (!values.isEmpty())
            AddressFieldLeft(field);
    }
    if (plan->subject)
        subject_->setText(*plan->subject);
    if (plan->account)
        SelectAccount(*plan->account);
    if (plan->signature)
        signature_->Select(*plan->signature);
    // An HTML body turns Styled on and is inserted at the end. A plain one is added as separate
    // paragraphs so markup-like lines stay literal.
    if (plan->html) {
        styled_->setChecked(true);
        editor_->moveCursor(QTextCursor::End);
        editor_->insertHtml(plan->body);
    } else {
        AppendParagraphs(editor_, plan->body);
    }
}

void TfrmSend::SaveAsTemplate()
{
    bool given = false;
    const QString name = QInputDialog::getText(this, TemplateNameTitle(), TemplateNamePrompt(), QLineEdit::Normal,
                                               QString(), &given)
                             .trimmed();
    // A cancelled dialog or a blank name saves nothing.
    if (!given || name.isEmpty())
        return;
    switch (CheckTemplateName(settings_.templatesFolder, name)) {
    case TemplateSaveCheck::InvalidName:
        // An unusable file name is reported in a notice at the mouse position, and nothing is
        // written.
        ShowNotice(this, QCursor::pos(), InvalidFileNameText(), NoticeKind::Error);
        return;
    case TemplateSaveCheck::Exists:
        // An existing template is overwritten only after an explicit Yes.
        if (QMessageBox::question(this, QStringLiteral("Save as Template"), TemplateOverwriteQuestion())
            != QMessageBox::Yes)
            return;
        break;
    case TemplateSaveCheck::New:
        break;
    }
    const ComposeFields f = Fields();
    // The body saved is the HTML when styled, else the editor's raw text, unwrapped, unlike the
    // plain text that Fields builds.
    TemplateContent content{f.to, f.cc, f.bcc, f.subject, f.account, signature_->name(), f.styled,
                            f.styled ? f.html : editor_->toPlainText()};
    QString error;
    if (!SaveTemplate(settings_.templatesFolder, name, content, &error)) {
        ShowErrorBox(this, error);
        return;
    }
    // On success the host rebuilds every template menu, this window's included.
    host_.TemplatesChanged();
}

// --- Spelling ---

bool TfrmSend::CheckSpelling()
{
    // With no dictionary loaded the check counts as passed. Otherwise the dialog's result decides:
    // false means the user cancelled.
    return !speller_.loaded() || CheckEditorSpelling(editor_, speller_, quoteMarker_, this);
}

bool TfrmSend::SpellBeforeSending()
{
    // The gate works on a copy so a "Do not ask again" answer can be detected. The host persists
    // it only when AskSpell or SpellProceed actually changed.
    SpellGateSettings spell = settings_.spell;
    const bool go = kiv::SpellBeforeSending(spell, [this] { return CheckSpelling(); },
                                            [this] { return AskSpellCancelled(this); });
    if (spell.askSpell != settings_.spell.askSpell || spell.spellProceed != settings_.spell.spellProceed) {
        settings_.spell = spell;
        host_.SaveSpellSettings(spell);
    }
    return go;
}

// --- Sending, queueing, drafts ---

// The address field that has the focus is resolved as if it were left.
void TfrmSend::LeaveFocusedField()
{
    // A shortcut or menu can send while an address field still holds the focus, so no FocusOut has
    // resolved it yet.
    for (QPlainTextEdit* field : {to_, cc_, bcc_}) {
        if (field->hasFocus())
            AddressFieldLeft(field);
    }
}

void TfrmSend::Send()
{
    // busy_ blocks a second send, queue or draft while one is being prepared.
    if (busy_)
        return;
    LeaveFocusedField();
    if (!SpellBeforeSending())
        return;
    busy_ = true;
    // The window hides while the host prepares the message. Prepared shows it again if the host
    // refuses.
    hide();
    host_.SetStatusText(QStringLiteral("Preparing the message..."));
    const ComposeOutcome outcome = host_.SendNow(Fields(), this, [this](bool failed) { FinishSending(failed); });
    // sending_ stays true only when a send worker was started. It is cleared in FinishSending, and
    // until then CloseAllowed refuses to close.
    sending_ = outcome.ok;
    busy_ = false;
    Prepared(outcome);
}

void TfrmSend::FinishSending(bool failed)
{
    // The host is told first so it can hang up and stop the animation, whatever the result.
    sending_ = false;
    host_.SendEnded(failed);
    if (failed) {
        host_.SetStatusText(QStringLiteral("Error occurred, check the error log."));
        // After a failure the hidden window reappears, so the message is not lost.
        show();
        return;
    }
    host_.SetStatusText(QStringLiteral("Message sent."));
    // finished_ lets the following close pass CloseAllowed without questions.
    finished_ = true;
    close();
}

void TfrmSend::Queue(bool fromButton)
{
    if (busy_)
        return;
    LeaveFocusedField();
    // The spelling gate runs only when the caller passes fromButton. A store refused by the host
    // keeps the window open.
    if (fromButton && !SpellBeforeSending())
        return;
    if (StoreAs(StoreKind::Queue))
        close();
}

void TfrmSend::Draft()
{
    if (busy_)
        return;
    LeaveFocusedField();
    // Drafts skip the spelling gate.
    if (StoreAs(StoreKind::Draft))
        close();
}

bool TfrmSend::StoreAs(StoreKind kind)
{
    // Same hide-and-prepare pattern as Send, but storing is synchronous. finished_ records success
    // so the close that follows is accepted.
    busy_ = true;
    hide();
    host_.SetStatusText(QStringLiteral("Preparing the message..."));
    const ComposeOutcome outcome = host_.Store(Fields(), kind);
    busy_ = false;
    finished_ = Prepared(outcome);
    return finished_;
}

// After a refusal the window shows again with the reason.
bool TfrmSend::Prepared(const ComposeOutcome& outcome)
{
    // On success nothing is shown, because the caller closes the window.
    if (outcome.ok)
        return true;
    host_.SetStatusText(QString());
    show();
    if (!outcome.notice.isEmpty())
        ShowNotice(this, mapToGlobal(rect().center()), outcome.notice, NoticeKind::Error);
    if (!outcome.messageBox.isEmpty())
        ShowErrorBox(this, outcome.messageBox);
    return false;
}

// --- Closing ---

void TfrmSend::closeEvent(QCloseEvent* event)
{
    // An ignored close event keeps the window open.
    if (CloseAllowed())
        event->accept();
    else
        event->ignore();
}

bool TfrmSend::CloseAllowed()
{
    // No close while preparing or while a started send has not reported back.
    if (busy_ || sending_)
        return false;
    if (finished_)
        return true;
    switch (origin_) {
    case ComposeOrigin::Queued:
        // A message that came from Out: answering anything but Yes closes and discards it, while
        // Yes queues it again and closes only if storing succeeds.
        if (QMessageBox::question(this, QStringLiteral("Queue Message"),
                                  QStringLiteral("This message was previously queued to be sent.\n"
                                                 "Do you want to Queue it again?\n\n"
                                                 "Answering No will destroy this message completely!"))
            != QMessageBox::Yes)
            return true;
        return StoreAs(StoreKind::Queue);
    case ComposeOrigin::Draft:
        // A message opened from Draft is stored back as a draft without asking. A refused store
        // keeps the window open.
        return StoreAs(StoreKind::Draft);
    case ComposeOrigin::New:
        break;
    }
    // A new message needs two close attempts: the first only warns. The flag is never reset, so
    // any later close goes through.
    if (closeConfirmed_)
        return true;
    closeConfirmed_ = true;
    ShowNotice(this, QCursor::pos(), QStringLiteral("Abandon this message?\nClick again to really close."),
               NoticeKind::Warning);
    return false;
}

}  // namespace kiv
