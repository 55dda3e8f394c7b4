/*
 * Owns the main window's mail composers and acts as their host. New, template, mailto,
 * reply/forward/bounce and Out/Draft edits all open through Create, which places the window,
 * tracks it in open_ through QPointer and remembers it as last_. The host methods build each
 * composer's settings and contexts from the running settings of StartUp and from the settings
 * file, re-read at each call. Immediate sending adds a task row to MailRuns and hands the message
 * to TSendMail.
 */
#include "app/gui/composers.h"

#include "app/gui/main_window.h"
#include "app/mail_runs.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "app/window_layout.h"
#include "common/comma_text.h"
#include "common/ini_file.h"
#include "compose/compose_actions.h"
#include "compose/edit_stored.h"
#include "compose/gui/frm_send.h"
#include "compose/gui/template_menu.h"
#include "compose/queued_attachments.h"
#include "compose/resend_source.h"
#include "mime/convert_incoming.h"
#include "platform/gui/desktop_services.h"
#include "transfer/account.h"
#include "transfer/send_mail.h"
#include "ui/gui/notice_window.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPalette>
#include <QScreen>

namespace kiv {
namespace {

const QString kProgram = QStringLiteral("Program");
const QString kEditWindow = QStringLiteral("EditWindow");
const QSize kComposerSize(640, 560);

// Point sizes of the HTML font sizes 1 to 7.
int PointsOfHtmlSize(int size)
{
    static const int points[] = {8, 10, 12, 14, 18, 24, 36};
    // Sizes outside 1 to 7 are clamped. Size 3 gives 12 points, 0 gives 8 and 9 gives 36.
    return points[std::clamp(size, 1, 7) - 1];
}

QFont FontOf(bool custom, const QString& family, int htmlSize, int style)
{
    QFont font = QApplication::font();
    if (!custom)
        return font;
    font.setFamily(family);
    font.setPointSize(PointsOfHtmlSize(htmlSize));
    // Style bits: 1 bold, 2 italic, 4 underline. For example, 5 gives bold underlined.
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    return font;
}

// Settings colours are 0x00BBGGRR.
QColor ColourOf(bool custom, int bgr)
{
    // When the colour is not custom, the palette's text colour is used.
    if (!custom)
        return QApplication::palette().color(QPalette::Text);
    // For example, 0x0000FF gives red 255, green 0, blue 0.
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

quint32 Rgb(const QColor& colour)
{
    // Drops alpha, leaving 0xRRGGBB.
    return colour.rgb() & 0xffffff;
}

// The system colours a quote colour may name, from the desktop's palette.
SystemPalette DesktopPalette()
{
    const QPalette p = QApplication::palette();
    return {{SystemColour::Background, Rgb(p.color(QPalette::Window))},
            {SystemColour::Window, Rgb(p.color(QPalette::Base))},
            {SystemColour::WindowText, Rgb(p.color(QPalette::Text))},
            {SystemColour::Highlight, Rgb(p.color(QPalette::Highlight))},
            {SystemColour::HighlightText, Rgb(p.color(QPalette::HighlightedText))},
            {SystemColour::ButtonFace, Rgb(p.color(QPalette::Button))},
            {SystemColour::GrayText, Rgb(p.color(QPalette::Disabled, QPalette::Text))},
            {SystemColour::ButtonText, Rgb(p.color(QPalette::ButtonText))},
            {SystemColour::InfoText, Rgb(p.color(QPalette::ToolTipText))},
            {SystemColour::InfoBackground, Rgb(p.color(QPalette::ToolTipBase))}};
}

ResendSettings ResendSettingsOf(const Settings& s)
{
    const Settings::Message& m = s.message;
    ResendSettings r;
    r.quoteReplies = m.quoteReplies;
    r.quoteSel = m.quoteSel;
    r.quoteWrap = m.quoteWrap;
    r.wrapAt = m.wrapAt;
    r.useQuoteChar = m.useQuoteChar;
    r.quoteChar = m.quoteChar;
    r.useReplyHeader = m.useReplyHeader;
    r.useForwardHeader = m.useForwardHeader;
    r.useBounceHeader = m.useBounceHeader;
    // Header and footer texts are stored as comma text and split into lists here.
    r.replyHeader = FromCommaText(m.replyHeader);
    r.forwardHeader = FromCommaText(m.forwardHeader);
    r.bounceHeader = FromCommaText(m.bounceHeader);
    r.useFooterR = m.useFooterR;
    r.useFooterF = m.useFooterF;
    r.useFooterB = m.useFooterB;
    r.footerL = FromCommaText(m.footerL);
    r.cursorBelow = m.cursorBelow;
    r.colourQuoted = s.program.colourQuoted;
    r.italicizeQuoted = s.program.italicizeQuoted;
    std::copy(s.program.colQuote.begin(), s.program.colQuote.end(), r.colQuote.begin());
    return r;
}

QString ModeText(ResendMode mode)
{
    switch (mode) {
    case ResendMode::Forward:
        return QStringLiteral("forward");
    case ResendMode::Bounce:
        return QStringLiteral("bounce");
    default:
        // Any mode other than forward or bounce opens as a reply.
        return QStringLiteral("reply");
    }
}

}  // namespace

Composers::Composers(TFrmMain& window, StartUp& startUp, MailRuns& runs, ComposerLinks links, QObject* parent)
    : QObject(parent), window_(window), startUp_(startUp), runs_(runs), links_(std::move(links))
{
}

Composers::~Composers() = default;

QString Composers::AccountsFile() const
{
    return startUp_.paths().accountsFile();
}

// --- Opening composers ---

TfrmSend* Composers::Create(const QString& mode)
{
    // The composer is given this object as its host.
    auto* composer = new TfrmSend(*this);
    composer->SetMode(mode);
    PlaceWindow(composer);
    open_.append(composer);
    last_ = composer;
    connect(composer, &QObject::destroyed, this, [this] {
        // A destroyed composer's QPointer in open_ turns null and is removed here.
        open_.removeAll(nullptr);
    });
    return composer;
}

// A composer opens where "EditWindow" says, and the next one 24 pixels further right and down.
void Composers::PlaceWindow(QWidget* composer) const
{
    const QString path = startUp_.paths().settingsFile();
    IniFile ini = IniFile::Load(path);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to a 1024x768 work area when there is no primary screen.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The default size is the larger of the size hint and 640x560 in each direction.
    const QRect place = LoadWindowPosition(ini, kEditWindow, composer->sizeHint().expandedTo(kComposerSize), work);
    composer->setGeometry(place);
    // The cascaded place is saved at once, so the next composer opens offset even while this one
    // stays open. Save errors are ignored, and the file is written owner-only.
    SaveWindowPosition(ini, kEditWindow, CascadedPosition(place, work));
    ini.Save(path, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QList<TfrmSend*> Composers::open() const
{
    QList<TfrmSend*> composers;
    for (const QPointer<TfrmSend>& composer : open_) {
        // Skips composers that have already been destroyed.
        if (composer)
            composers.append(composer);
    }
    return composers;
}

TfrmSend* Composers::NewMessage()
{
    TfrmSend* composer = Create(QStringLiteral("new"));
    composer->show();
    return composer;
}

void Composers::NewFromTemplate(const QString& name)
{
    TfrmSend* composer = NewMessage();
    // An empty name leaves a plain new message. Otherwise the template fills the composer after it
    // is shown.
    if (!name.isEmpty())
        composer->InsertTemplate(name, TfrmSend::TemplateUse::Whole);
}

void Composers::OpenMailTo(const QString& mailto)
{
    TfrmSend* composer = Create(QStringLiteral("new"));
    // Unlike NewMessage, this creates the composer without calling show. ShowLast can bring up
    // last_.
    if (!mailto.isEmpty())
        composer->InitMailTo(mailto);
}

void Composers::ShowLast()
{
    if (last_) {
        last_->show();
        last_->raise();
        last_->activateWindow();
    }
}

void Composers::NewWithAttachments(const QStringList& files)
{
    TfrmSend* composer = NewMessage();
    for (const QString& file : files)
        composer->AttachFile(file);
}

bool Composers::CloseAll()
{
    for (TfrmSend* composer : open()) {
        // A composer may refuse to close. The loop stops at the first refusal, leaving later
        // composers open, and returns false.
        if (!composer->close())
            return false;
    }
    return true;
}

// --- Reply, forward and bounce ---

void Composers::Resend(ResendMode mode)
{
    const QList<int> rows = window_.SelectedRows();
    // With no selected row, an error notice appears at the window's centre.
    if (rows.isEmpty()) {
        ShowNotice(&window_, window_.mapToGlobal(window_.rect().center()), QStringLiteral("Nothing to send"),
                   NoticeKind::Error);
        return;
    }
    for (int row : rows)
        ResendRow(row, mode);
}

void Composers::ResendRow(int row, ResendMode mode)
{
    const std::optional<QByteArray> stored = window_.store().ReadMessage(row);
    // A row that cannot be read is skipped without notice.
    if (!stored)
        return;
    ResendSource source = ResendSourceOf(*stored);
    // The viewer's selection is used only when the row being answered is the one shown.
    if (links_.shownRow && links_.shownRow() == row && links_.viewSelection)
        source.viewSelection = links_.viewSelection();
    const ResendPlan plan = PlanResend(source, mode, ResendContextNow());
    // The index row gets the plan's list mark, as a Latin-1 byte, before the composer opens.
    window_.store().UpdateIndexIcons(row, plan.listMark.toLatin1());

    TfrmSend* composer = Create(ModeText(mode));
    composer->SetAnswered({plan.sender, plan.sent, plan.from});
    composer->SetReplyReference(plan.inReplyTo);
    composer->SetFixedSender(plan.fixedSender);
    composer->SetQuoteMarker(plan.quoteMarker);
    composer->SetAddresses(plan.to, plan.cc);
    composer->SetSubject(plan.subject);
    if (plan.editor == ResendPlan::Editor::Html)
        composer->SetHtmlBody(plan.text);
    else if (plan.editor == ResendPlan::Editor::Plain)
        composer->SetPlainBody(plan.text, plan.italic);
    for (const QString& file : plan.attach)
        composer->AttachFile(file);
    composer->show();
    // The warning lists the dropped files and is shown after the composer, so it centres on it.
    if (!plan.droppedAttachments.isEmpty())
        ShowNotice(composer, composer->mapToGlobal(composer->rect().center()),
                   QStringLiteral("Not attached, as they lie outside the attachment folder:\n")
                       + plan.droppedAttachments.join(u'\n'),
                   NoticeKind::Warning);
    // The account and the cursor are set after the composer is shown.
    composer->SelectAccount(plan.account);
    if (plan.cursor != CursorPlace::Unchanged)
        composer->PlaceCursor(plan.cursor == CursorPlace::End);
}

ResendContext Composers::ResendContextNow() const
{
    // Reads the settings file fresh, and Settings() below reads it again for the look.
    const kiv::Settings file = ReadAllSettings(IniFile::Load(startUp_.paths().settingsFile()));
    const ComposerSettings look = Settings();
    ResendContext context;
    context.settings = ResendSettingsOf(file);
    context.accounts = AccountsFromFile(AccountsFile());
    context.defaultAccount = look.defaultAccount;
    context.textRgb = Rgb(look.bodyColour);
    context.palette = DesktopPalette();
    // The attachment settings are filled only when the sendSettings link is given.
    if (links_.sendSettings)
        context.attachments = links_.sendSettings().attachments;
    context.placeholders = Placeholders();
    return context;
}

// --- Editing from Out and Draft ---

void Composers::EditMessages()
{
    MailStore& store = window_.store();
    const QString mailbox = store.openName();
    // Only Out and Draft are edited, in any case. For any other mailbox, nothing happens.
    const bool out = mailbox.compare(QLatin1String("Out"), Qt::CaseInsensitive) == 0;
    if (!out && mailbox.compare(QLatin1String("Draft"), Qt::CaseInsensitive) != 0)
        return;
    const QList<int> rows = window_.SelectedRows();
    QList<int> opened;
    for (int row : rows) {
        const std::optional<QByteArray> stored = store.ReadMessage(row);
        if (!stored)
            continue;
        const EditedMessage edited = LoadForEditing(*stored);
        TfrmSend* composer = Create(edited.fields.mode);
        composer->SetFields(edited.fields);
        // Messages from Out reopen as queued, and messages from Draft as drafts.
        composer->SetOrigin(out ? ComposeOrigin::Queued : ComposeOrigin::Draft);
        composer->show();
        opened.append(row);
    }
    if (!opened.isEmpty())
        store.DeleteMessages(opened, false, false);
}

// --- Templates and the window list ---

void Composers::SetTemplateMenu(QMenu* menu)
{
    templateMenu_ = menu;
    InitTemplates();
}

void Composers::InitTemplates()
{
    if (templateMenu_) {
        const QString folder = startUp_.paths().templates;
        // Picking a template opens a composer with it, and the third entry opens the templates
        // folder.
        InitTemplateMenu(templateMenu_, folder,
                         {[this](const QString& name) { NewFromTemplate(name); }, {},
                          [this, folder] { OpenFolder(folder); }});
    }
    // Every open composer also rebuilds its own template list.
    for (TfrmSend* composer : open())
        composer->InitTemplates();
}

void Composers::FillWindowMenu(QMenu* menu) const
{
    menu->clear();
    for (TfrmSend* composer : open()) {
        // "&" is doubled, so titles show a literal ampersand rather than a shortcut mark.
        menu->addAction(composer->windowTitle().replace(u'&', QStringLiteral("&&")), composer, [composer] {
            composer->show();
            composer->raise();
            composer->activateWindow();
        });
    }
}

// --- ComposerHost ---

ComposerSettings Composers::Settings() const
{
    const kiv::Settings& running = startUp_.settings();
    // Wrapping, spell prompts and the defaults fonts and colours come from the file, so values the
    // options window saved apply to the next composer. The others come from the running settings.
    const kiv::Settings file = ReadAllSettings(IniFile::Load(startUp_.paths().settingsFile()));
    const kiv::Settings::Defaults& d = file.defaults;
    ComposerSettings s;
    s.wrapAll = file.message.wrapAll;
    s.wrapAllAt = file.message.wrapAllAt;
    s.underlineMisspelled = file.message.spell;
    s.spell = {running.program.spellCheck, file.program.askSpell, file.program.spellProceed};
    s.sendWithAltN = running.program.sendWithAltN;
    s.showSignature = running.position.showSig;
    s.styled = running.position.styledMail;
    s.bodyFont = FontOf(d.fontBody, d.mainFont, d.mainSize, d.mainStyle);
    s.bodyColour = ColourOf(d.mainColour, d.mainCol);
    s.signatureFont = FontOf(d.fontSig, d.sigFont, d.sigSize, d.sigStyle);
    s.signatureColour = ColourOf(d.sigColour, d.sigCol);
    s.signaturesFolder = startUp_.paths().signatures;
    s.templatesFolder = startUp_.paths().templates;
    s.programFolder = startUp_.paths().root;
    s.defaultAccount = running.mail.defaultAccount;
    if (s.defaultAccount.isEmpty())
        s.defaultAccount = AccountNames().value(0);
    return s;
}

QStringList Composers::AccountNames() const
{
    return kiv::AccountsFile(AccountsFile()).Names();
}

std::optional<Account> Composers::FindAccount(const QString& name) const
{
    return kiv::AccountsFile(AccountsFile()).Read(name);
}

// Address books come later: no nickname is known yet.
NicknameSeam Composers::Nicknames() const
{
    return {};
}

PlaceholderContext Composers::Placeholders() const
{
    PlaceholderContext context;
    context.accounts = AccountsFromFile(AccountsFile());
    context.fileFolder = startUp_.paths().root;
    context.dates = startUp_.dateText();
    return context;
}

PrepareContext Composers::Context() const
{
    PrepareContext context;
    context.programSmtp = startUp_.settings().mail.smtp;
    context.accounts = AccountsFromFile(AccountsFile());
    context.mailer = MailerName();
    context.homePage = startUp_.settings().program.xUrl;
    return context;
}

// The files of queued and drafted messages are recorded, so that the queued send attaches
// them. (A forwarded or bounced message brings only files of the attachment folder: the
// plan of the reply leaves the others out.)
AttachmentRule Composers::Rule() const
{
    return {QueuedAttachmentsFile(startUp_.paths().root)};
}

ComposeOutcome Composers::Store(const ComposeFields& fields, StoreKind kind)
{
    return StoreComposed(fields, Context(), window_.store(), kind, Rule());
}

ComposeOutcome Composers::SendNow(const ComposeFields& fields, QObject* owner, std::function<void(bool failed)> finished)
{
    const kiv::SendNow prepared = PrepareSendNow(fields, Context());
    // A failed preparation returns its outcome before anything is started.
    if (!prepared.outcome.ok)
        return prepared.outcome;
    runs_.ImmediateSendStarted();
    window_.SetStatusText(QStringLiteral("Sending message..."));
    TaskRows& rows = runs_.tasks();
    // The task row gives the progress grid a line for this send.
    const int row = rows.AddTask(QStringLiteral("Sending message"));
    const QString accountsFile = AccountsFile();
    SendMailServices services{window_.store(), rows,
                              [accountsFile](const QString& name) { return kiv::AccountsFile(accountsFile).Read(name); },
                              links_.outgoingHooks ? links_.outgoingHooks() : OutgoingHooks(),
                              links_.sendSettings ? links_.sendSettings() : SendSettings()};
    auto* send = new TSendMail(prepared.message, row, std::move(finished), std::move(services), owner);
    // Each TSendMail deletes itself once it has ended, and `owner` is its parent until then.
    connect(send, &TSendMail::ended, send, &QObject::deleteLater);
    send->Start();
    return prepared.outcome;
}

void Composers::SendEnded(bool failed)
{
    runs_.ImmediateSendEnded(failed);
}

void Composers::SetStatusText(const QString& text)
{
    window_.SetStatusText(text);
}

// The two answers are options the user set from the composer: they go to the file at once.
void Composers::SaveSpellSettings(const SpellGateSettings& settings)
{
    kiv::Settings& running = startUp_.settings();
    // The running settings are updated, and only these two keys are rewritten in the file.
    running.program.askSpell = settings.askSpell;
    running.program.spellProceed = settings.spellProceed;
    const QString path = startUp_.paths().settingsFile();
    IniFile ini = IniFile::Load(path);
    ini.WriteBool(kProgram, QStringLiteral("AskSpell"), settings.askSpell);
    ini.WriteBool(kProgram, QStringLiteral("SpellProceed"), settings.spellProceed);
    ini.Save(path, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void Composers::TemplatesChanged()
{
    InitTemplates();
}

void Composers::OpenFolder(const QString& folder)
{
    // Creates the folder when it is missing, so there is something to open.
    QDir().mkpath(folder);
    OpenWithDesktop(folder);
}

}  // namespace kiv
