/*
 * Shows and edits one signature at a time: the editable box names a file of the signatures folder
 * and the memo shows it. LoadSignature keeps two copies, the stored text with its placeholders and
 * the expanded text put in the memo. SaveSignature compares the memo with the expanded copy to
 * decide which to write, so a signature saved unedited keeps its placeholders. The Insert menu
 * types placeholders into the memo, and Look reports the memo's font and colour beside the body's.
 */
#include "compose/gui/signature_pane.h"

#include "compose/named_text_files.h"
#include "ui/gui/notice_window.h"

#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kiv {
namespace {

// The HTML font sizes 1 to 7 by the point sizes they stand for.
int HtmlFontSize(qreal points)
{
    // Each limit passed moves one size up: 11 points passes 8.5 and 10.5 and stops at 12.5, giving
    // 3, while 30 points or more passes all six limits and gives 7.
    const qreal limits[] = {8.5, 10.5, 12.5, 15, 20, 30};
    int size = 1;
    for (qreal limit : limits) {
        if (points < limit)
            return size;
        ++size;
    }
    return size;
}

}  // namespace

SignaturePane::SignaturePane(QString signaturesFolder, QString programFolder, QWidget* parent)
    : QWidget(parent), folder_(std::move(signaturesFolder)), programFolder_(std::move(programFolder))
{
    setObjectName(QStringLiteral("SignaturePane"));
    box_ = new QComboBox(this);
    box_->setObjectName(QStringLiteral("SignatureBox"));
    // Editable with NoInsert: a typed name stays in the edit field without joining the list, and
    // it is the name SaveSignature writes under.
    box_->setEditable(true);
    box_->setInsertPolicy(QComboBox::NoInsert);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("SignatureMemo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box_);
    layout->addWidget(memo_);
    BuildInsertMenu();
    // activated fires only on a choice the user makes, not when code changes the index.
    connect(box_, &QComboBox::activated, this, [this] { Q_EMIT signatureChosen(name()); });
    PopulateSig();
}

void SignaturePane::BuildInsertMenu()
{
    insertMenu_ = new QMenu(QStringLiteral("&Insert"), this);
    const char* placeholders[] = {"%fullname%", "%email%", "%account%", "%time%",
                                  "%date%",     "%dateandtime%", "%day%", "%tag%"};
    for (const char* placeholder : placeholders) {
        const QString text = QString::fromLatin1(placeholder);
        // The text is captured by value; each item types its placeholder at the memo's cursor.
        insertMenu_->addAction(text, this, [this, text] { memo_->insertPlainText(text); });
    }
    insertMenu_->addSeparator();
    insertMenu_->addAction(QStringLiteral("&Random Line from a File"), this,
                           [this] { PickFile(FilePlaceholderKind::RandomLine); });
    insertMenu_->addAction(QStringLiteral("&Contents of a File"), this, [this] { PickFile(FilePlaceholderKind::Contents); });
}

void SignaturePane::PickFile(FilePlaceholderKind kind)
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Choose a File"), programFolder_);
    // An empty path means the dialog was cancelled, and nothing is inserted.
    if (!file.isEmpty())
        InsertFilePlaceholder(kind, file);
}

void SignaturePane::InsertFilePlaceholder(FilePlaceholderKind kind, const QString& file)
{
    // When no placeholder can be made for the file, the memo is left as it is and an error notice
    // appears at the mouse pointer.
    if (const std::optional<QString> placeholder = FilePlaceholder(kind, file, programFolder_))
        memo_->insertPlainText(*placeholder);
    else
        ShowNotice(this, QCursor::pos(), InvalidFileNameText(), NoticeKind::Error);
}

void SignaturePane::PopulateSig()
{
    const QString selected = name();
    // The box's signals stay blocked while it is refilled; the empty first item stands for no
    // signature, and setting the remembered text afterwards keeps the selection across the refill.
    const QSignalBlocker quiet(box_);
    box_->clear();
    box_->addItem(QString());  // no signature
    box_->addItems(folder_.Names());
    box_->setCurrentText(selected);
}

QStringList SignaturePane::Names() const
{
    return folder_.Names();
}

QString SignaturePane::name() const
{
    return box_->currentText().trimmed();
}

void SignaturePane::Select(const QString& name)
{
    // MatchFixedString compares without case; an empty or unknown name ends on the empty first
    // item. The emitted name is read back from the box, not taken from the argument, so an unknown
    // name emits an empty one.
    const int index = box_->findText(name, Qt::MatchFixedString);
    const QSignalBlocker quiet(box_);
    box_->setCurrentIndex(index < 0 ? 0 : index);
    Q_EMIT signatureChosen(this->name());
}

void SignaturePane::LoadSignature(const QString& account, const PlaceholderContext& placeholders)
{
    const LoadedSignature loaded = kiv::LoadSignature(folder_, name(), account, placeholders);
    stored_ = loaded.stored;
    shown_ = loaded.expanded;
    // The pane is shown when a signature is selected but never hidden here.
    if (!name().isEmpty())
        show();
    memo_->setPlainText(shown_);
    memo_->moveCursor(QTextCursor::Start);
    memo_->ensureCursorVisible();
}

bool SignaturePane::SaveSignature()
{
    // An unchanged memo writes back the stored text with its placeholders; any edit writes the
    // memo's text as it now stands.
    const QString written = memo_->toPlainText() == shown_ ? stored_ : memo_->toPlainText();
    QString error;
    if (!folder_.Save(name(), written, &error)) {
        ShowNotice(this, QCursor::pos(), error, NoticeKind::Error);
        return false;
    }
    // Both copies follow only after a successful save, so saving an unchanged memo again writes
    // the same text; the refill lists a newly named file.
    stored_ = written;
    shown_ = memo_->toPlainText();
    PopulateSig();
    return true;
}

QString SignaturePane::text() const
{
    return memo_->toPlainText();
}

void SignaturePane::SetLook(const QFont& font, const QColor& colour, const QFont& bodyFont, const QColor& bodyColour)
{
    memo_->setFont(font);
    QPalette palette = memo_->palette();
    palette.setColor(QPalette::Text, colour);
    memo_->setPalette(palette);
    colour_ = colour;
    bodyFont_ = bodyFont;
    bodyColour_ = bodyColour;
}

SignatureLook SignaturePane::Look() const
{
    const QFont font = memo_->font();
    SignatureLook look;
    look.fontFamily = font.family();
    look.htmlSize = HtmlFontSize(font.pointSizeF());
    // HexRgb gives "#rrggbb"; mid(1) drops the "#".
    look.colourHex = colour_.name(QColor::HexRgb).mid(1);
    look.bold = font.bold();
    look.italic = font.italic();
    look.underline = font.underline();
    look.fontDiffers = font.family() != bodyFont_.family();
    // Sizes are compared after mapping to HTML sizes, so 10 and 10.4 points, both size 2, count as
    // the same.
    look.sizeDiffers = look.htmlSize != HtmlFontSize(bodyFont_.pointSizeF());
    look.colourDiffers = colour_ != bodyColour_;
    return look;
}

}  // namespace kiv
