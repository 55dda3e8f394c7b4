/*
 * Builds the script editor page: a name box, Save, Dry Run and Delete buttons, and tabs for the
 * script text and the debug listing. Loading, saving and deleting act on files in the context's
 * script folder. A save guard tracks unsaved edits, and switching to another script is refused
 * while the guard does not agree. Signals tell the owner when the list of names changes, when a
 * script is saved or deleted, and when a dry run begins; notices and questions go through the
 * dialog callbacks it was given.
 */
#include "automation/gui/edit_script_page.h"

#include "automation/dry_run.h"
#include "automation/gui/debug_columns.h"
#include "automation/gui/script_name_boxes.h"
#include "automation/script_engine.h"
#include "automation/script_names.h"
#include "common/text_file.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace kiv {
namespace {

QString Quoted(const QString& name) { return u'"' + name + u'"'; }

QPushButton* NewButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

EditScriptPage::EditScriptPage(const ScriptsWindowContext& context, const ScriptsWindowDialogs& dialogs,
                               QWidget* parent)
    : QWidget(parent), context_(context), dialogs_(dialogs), name_(new QComboBox(this)),
      tabs_(new QTabWidget(this)), editor_(new QPlainTextEdit(tabs_)), debug_(new DebugColumns(tabs_)),
      save_(new QAction(QStringLiteral("&Save"), this)), help_(new QAction(QStringLiteral("&Help"), this))
{
    name_->setObjectName(QStringLiteral("ScriptName"));
    name_->setEditable(true);
    name_->setInsertPolicy(QComboBox::NoInsert);
    editor_->setObjectName(QStringLiteral("Editor"));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);
    tabs_->addTab(editor_, QStringLiteral("Edit"));
    tabs_->addTab(debug_, QStringLiteral("Debug"));
    save_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    help_->setShortcut(QKeySequence(Qt::Key_F1));
    for (QAction* action : {save_, help_}) {
        // WidgetWithChildrenShortcut makes Ctrl+S and F1 work only while the focus is inside this
        // page. Adding the actions to the page lets them trigger without being in a menu.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }

    QPushButton* folder = NewLinkButton(QStringLiteral("Scr&ipt name:"), this);
    folder->setObjectName(QStringLiteral("ScriptFolder"));
    QPushButton* save = NewButton(QStringLiteral("Sa&ve"), "Save", this);
    QPushButton* dryRun = NewButton(QStringLiteral("Dry R&un"), "DryRun", this);
    QPushButton* remove = NewButton(QStringLiteral("&Del"), "Delete", this);
    auto* top = new QHBoxLayout;
    top->addWidget(folder);
    top->addWidget(name_, 1);
    top->addWidget(save);
    top->addWidget(dryRun);
    top->addWidget(remove);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_, 1);

    connect(folder, &QPushButton::clicked, this, [this] {
        // The "Script name:" button opens the script folder on the desktop, but only when the
        // context supplies an opener.
        if (context_.openWithDesktop)
            context_.openWithDesktop(QUrl::fromLocalFile(context_.scriptFolder));
    });
    connect(save, &QPushButton::clicked, this, &EditScriptPage::Save);
    connect(save_, &QAction::triggered, this, &EditScriptPage::Save);
    connect(dryRun, &QPushButton::clicked, this, &EditScriptPage::DryRunScript);
    connect(remove, &QPushButton::clicked, this, &EditScriptPage::Delete);
    connect(help_, &QAction::triggered, this, &EditScriptPage::ShowHelp);
    connect(name_, &QComboBox::textActivated, this, &EditScriptPage::NameChosen);
    // setPlainText in ShowSavedLines also fires textChanged, which is why MarkSaved must follow it
    // there.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { guard_.MarkChanged(); });
    connect(editor_, &QPlainTextEdit::customContextMenuRequested, this, &EditScriptPage::ShowEditorMenu);
}

void EditScriptPage::SetNames(const QStringList& names) { FillNames(*name_, names); }

void EditScriptPage::SetEditorFont(const QFont& font) { editor_->setFont(font); }

bool EditScriptPage::QueryScriptSave()
{
    if (guard_.QueryScriptSave())
        return true;
    // When the guard refuses, the user is shown the guard's notice, and the callers keep the
    // current script.
    dialogs_.notice(ScriptSaveGuard::NoticeText(), NoticeKind::Warning);
    return false;
}

void EditScriptPage::NameChosen(const QString& name)
{
    if (!QueryScriptSave()) {
        // Putting the current name back keeps the box in step with the text in the editor.
        name_->setEditText(scriptName_);
        return;
    }
    scriptName_ = name;
    // A name that has no file leaves the editor text as it is, so the current text can be saved
    // under the new name.
    if (QFileInfo::exists(ScriptFile(context_.scriptFolder, name)))
        Load(name);
}

bool EditScriptPage::OpenScript(const QString& name)
{
    if (!QueryScriptSave()) {
        name_->setEditText(scriptName_);
        return false;
    }
    name_->setEditText(name);
    // Reopening the script already in the editor does not reload it from disk.
    if (name != scriptName_) {
        scriptName_ = name;
        Load(name);
    }
    return true;
}

void EditScriptPage::Load(const QString& name)
{
    ShowSavedLines(SplitLines(ReadTextFile(ScriptFile(context_.scriptFolder, name)).text));
}

void EditScriptPage::ShowSavedLines(const QStringList& lines)
{
    editor_->setPlainText(lines.join(u'\n'));
    guard_.MarkSaved();
}

bool EditScriptPage::Write(const QString& name)
{
    QString error;
    if (!WriteTextFile(ScriptFile(context_.scriptFolder, name), SplitLines(editor_->toPlainText()), &error)) {
        dialogs_.error(error);
        return false;
    }
    // The text counts as saved only after the write succeeded.
    guard_.MarkSaved();
    return true;
}

// Saving under another name makes that script the editor's; a new file changes the lists of
// names, an existing one is replaced only when the user agrees.
void EditScriptPage::Save()
{
    const QString name = name_->currentText();
    // A blank name is ignored without a notice.
    if (name.trimmed().isEmpty())
        return;
    if (!IsValidScriptName(name)) {
        dialogs_.notice(QStringLiteral("Invalid filename! Cannot use \\/:*?\"<>|"), NoticeKind::Error);
        return;
    }
    const bool exists = QFileInfo::exists(ScriptFile(context_.scriptFolder, name));
    // Overwriting is asked about only when saving under a name other than the current script's;
    // saving the current script replaces its file without asking.
    if (name != scriptName_ && exists && !dialogs_.askYesNo(QStringLiteral("File exists! Overwrite?")))
        return;
    if (!Write(name))
        return;
    // std::exchange returns the old name, so `renamed` compares the names from before and after
    // the save.
    const bool renamed = std::exchange(scriptName_, name) != name;
    // The list of names is announced as changed only when the save created a new file under a new
    // name.
    if (renamed && !exists)
        Q_EMIT scriptListChanged();
    Q_EMIT scriptSaved(name);
}

void EditScriptPage::Delete()
{
    const QString name = name_->currentText();
    if (name.trimmed().isEmpty())
        return;
    const QString file = ScriptFile(context_.scriptFolder, name);
    if (!QFileInfo::exists(file)) {
        dialogs_.notice(QStringLiteral("Script ") + Quoted(name) + QStringLiteral(" does not exist!"),
                        NoticeKind::Error);
        return;
    }
    if (!dialogs_.askYesNo(QStringLiteral("I am about to delete script ") + Quoted(name)
                           + QStringLiteral(".\nAre you sure?")))
        return;
    QFile::remove(file);
    scriptName_.clear();
    // Emptying the editor and marking it saved keeps the guard from asking about the deleted
    // script's text.
    ShowSavedLines({});
    Q_EMIT scriptListChanged();
    Q_EMIT scriptDeleted(name);
    // The name box is cleared last, after the signals have gone out with the deleted name.
    name_->setEditText(QString());
}

void EditScriptPage::DryRunScript()
{
    // With no engine, or with a run going on, nothing happens, and the page does not even switch
    // to the Debug tab.
    if (!context_.engine || context_.engine->running())
        return;
    const QString name = name_->currentText();
    tabs_->setCurrentWidget(debug_);
    // DryRun returns only when the run is over, so this text stands in the columns while it lasts.
    debug_->ShowText(QStringLiteral("Working..."));
    Q_EMIT runStarting(name);
    const DryRunResult result = DryRun(*context_.engine, name, SplitLines(editor_->toPlainText()));
    // The listing is shown even when the run ended in a syntax error, and the error box comes
    // after it.
    debug_->ShowListing(result.listing);
    if (result.syntaxError)
        dialogs_.error(*result.syntaxError);
}

void EditScriptPage::ShowEditorMenu(const QPoint& at)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Undo"), editor_, &QPlainTextEdit::undo);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Cu&t"), editor_, &QPlainTextEdit::cut);
    menu.addAction(QStringLiteral("&Copy"), editor_, &QPlainTextEdit::copy);
    menu.addAction(QStringLiteral("&Paste"), editor_, &QPlainTextEdit::paste);
    // Only the selected text is removed; with nothing selected, the editor stays unchanged.
    menu.addAction(QStringLiteral("&Delete"), editor_, [this] { editor_->textCursor().removeSelectedText(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select &All"), editor_, &QPlainTextEdit::selectAll);
    menu.addSeparator();
    menu.addAction(save_);
    menu.addAction(help_);
    // The menu position arrives in the editor's own coordinates and is mapped to screen
    // coordinates here.
    menu.exec(editor_->mapToGlobal(at));
}

// The help page of the script language, at the word under the caret.
void EditScriptPage::ShowHelp()
{
    // The page name is appended directly to helpFolder, so helpFolder must end with a path
    // separator.
    const QString page = context_.helpFolder + QStringLiteral("kivscript.html");
    if (!QFileInfo::exists(page)) {
        dialogs_.error(QStringLiteral("Help page not found"));
        return;
    }
    QTextCursor cursor = editor_->textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    QUrl url = QUrl::fromLocalFile(page);
    const QString word = cursor.selectedText().trimmed();
    // Example: with the caret on "SaveBody", the page opens at kivscript.html#SaveBody; with no
    // word under the caret, it opens at the top.
    if (!word.isEmpty())
        url.setFragment(word);
    if (context_.openWithDesktop)
        context_.openWithDesktop(url);
}

}  // namespace kiv
