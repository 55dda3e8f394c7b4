/*
 * Assembles the "Filters and Scripts" window from its pages and passes each page's requests to the
 * others. The constructor adds the tabs, puts the progress panel, hidden, beside Close, wires the
 * signals in JoinPages and places the window. Every show the program asks for reloads the script
 * names, the two lists and the buttons from the settings file; closing asks the editor about
 * unsaved work and writes the lists and buttons back. Engine, folders and callbacks all come from
 * the context, and the engine and each callback used here are checked before use.
 */
#include "automation/gui/frm_scripts.h"

#include "automation/gui/buttons_page.h"
#include "automation/gui/edit_script_page.h"
#include "automation/gui/run_progress_panel.h"
#include "automation/gui/script_list_group.h"
#include "automation/gui/script_lists_page.h"
#include "automation/gui/setup_script_page.h"
#include "automation/script_buttons.h"
#include "automation/script_engine.h"
#include "automation/script_names.h"
#include "automation/scripts_window_place.h"
#include "automation/selected_messages.h"
#include "common/ini_file.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kiv {
namespace {

QFont MessageFont(const ScriptsWindowContext& context)
{
    // With no font named, the system's fixed-width font is used and the size in the context is
    // ignored.
    if (context.messageFont.isEmpty())
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return QFont(context.messageFont, context.messageFontSize);
}

}  // namespace

TFrmScripts::TFrmScripts(ScriptsWindowContext context, QWidget* filtersPage, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(std::move(context)), dialogs_(ScriptsWindowDialogs::Desktop(this)),
      tabs_(new QTabWidget(this)), scripts_(new ScriptListsPage(tabs_)), setup_(new SetupScriptPage(context_, tabs_)),
      edit_(new EditScriptPage(context_, dialogs_, tabs_)), buttons_(new ButtonsPage(tabs_)),
      progress_(new RunProgressPanel(this)), close_(new QPushButton(QStringLiteral("C&lose"), this))
{
    setObjectName(QStringLiteral("FrmScripts"));
    setWindowTitle(QStringLiteral("Filters and Scripts"));
    // When a filters page is given it becomes the first tab, and every other tab moves one place
    // along.
    if (filtersPage)
        tabs_->addTab(filtersPage, QStringLiteral("Filters"));
    tabs_->addTab(scripts_, QStringLiteral("Scripts"));
    tabs_->addTab(setup_, QStringLiteral("Setup Script"));
    tabs_->addTab(edit_, QStringLiteral("Edit Script"));
    tabs_->addTab(buttons_, QStringLiteral("Buttons"));
    close_->setObjectName(QStringLiteral("Close"));
    close_->setDefault(true);
    // It appears only once ShowRunProgress finds the engine running.
    progress_->hide();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progress_, 1);
    bottom->addStretch(0);
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);

    JoinPages();
    PlaceWindow();
}

TFrmScripts::~TFrmScripts() = default;

void TFrmScripts::JoinPages()
{
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    // Cancel only forwards to the context; the panel goes away on the next ShowRunProgress that
    // finds the engine stopped.
    connect(&progress_->cancelButton(), &QPushButton::clicked, this, [this] {
        if (context_.cancelRun)
            context_.cancelRun();
    });
    connect(scripts_, &ScriptListsPage::setupRequested, this, &TFrmScripts::SetupScript);
    connect(scripts_, &ScriptListsPage::runNowRequested, this, &TFrmScripts::RunNow);
    connect(scripts_, &ScriptListsPage::configureRequested, this, [this] {
        if (context_.showDragDropOptions)
            context_.showDragDropOptions();
    });
    connect(setup_, &SetupScriptPage::editRequested, this, &TFrmScripts::EditScript);
    // Keeps the editor's copy in step when the setup page saves values into the script that is
    // open for editing.
    connect(setup_, &SetupScriptPage::userDataSaved, this, [this](const QString& name, const QStringList& lines) {
        if (edit_->scriptName() == name)
            edit_->ShowSavedLines(lines);
    });
    // The lists and buttons on screen are written first; PopulateScriptNames and InitButtonFields
    // read them back from the file, so without this save unsaved changes on screen would be lost.
    connect(edit_, &EditScriptPage::scriptListChanged, this, [this] {
        SaveButtonFields();
        PopulateScriptNames();
        InitButtonFields();
    });
    connect(edit_, &EditScriptPage::scriptSaved, this, &TFrmScripts::ScriptSaved);
    connect(edit_, &EditScriptPage::scriptDeleted, this, &TFrmScripts::ScriptDeleted);
    // Runs started from the editor show their name in the panel.
    connect(edit_, &EditScriptPage::runStarting, progress_, &RunProgressPanel::SetScriptName);
}

// The place of the last session, or the middle of the screen.
void TFrmScripts::PlaceWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // ReadScriptsWindowPlace is given the screen's size, or 1024x768 when there is no primary
    // screen.
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    setGeometry(ReadScriptsWindowPlace(IniFile::Load(context_.settingsFile), size));
}

void TFrmScripts::ShowButtonsPage() { tabs_->setCurrentWidget(buttons_); }

void TFrmScripts::PopulateScriptNames()
{
    // One list of names goes to every page, so all the boxes offer the same scripts.
    const QStringList names = ScriptNames(context_.scriptFolder);
    scripts_->SetNames(names);
    setup_->SetNames(names);
    edit_->SetNames(names);
    buttons_->SetNames(names);
    const ScriptButtons lists = kiv::InitButtonFields(IniFile::Load(context_.settingsFile));
    scripts_->incoming().SetEntries(ExistingScripts(context_.scriptFolder, lists.incoming));
    scripts_->outgoing().SetEntries(ExistingScripts(context_.scriptFolder, lists.outgoing));
}

void TFrmScripts::InitButtonFields()
{
    buttons_->SetSlots(kiv::InitButtonFields(IniFile::Load(context_.settingsFile)).slots);
}

// Only the section's own keys change; the rest of the file stays as the program left it.
void TFrmScripts::SaveButtonFields()
{
    ScriptButtons buttons;
    buttons.incoming = scripts_->incoming().entries();
    buttons.outgoing = scripts_->outgoing().entries();
    buttons.slots = buttons_->buttonSlots();
    IniFile settings = IniFile::Load(context_.settingsFile);
    kiv::SaveButtonFields(settings, buttons);
    QString error;
    // The file is written readable and writable by its owner only; a failed write shows the error
    // box.
    if (!settings.Save(context_.settingsFile, &error, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        dialogs_.error(error);
    // Sent whether or not the write succeeded.
    Q_EMIT buttonsSaved();
}

void TFrmScripts::ShowRunProgress(int line, int total)
{
    // The engine's state, not the numbers, decides whether the panel shows; with no engine it is
    // hidden.
    const bool running = context_.engine && context_.engine->running();
    progress_->ShowProgress(line, total);
    progress_->setVisible(running);
    scripts_->SetRunning(running);
    // Cleared so that a run started elsewhere later shows no name.
    if (!running)
        progress_->SetScriptName(QString());
}

void TFrmScripts::SetupScript(const QString& name)
{
    setup_->ChooseScript(name);
    tabs_->setCurrentWidget(setup_);
}

void TFrmScripts::EditScript(const QString& name)
{
    // The tab only changes when the editor managed to open the script.
    if (edit_->OpenScript(name))
        tabs_->setCurrentWidget(edit_);
}

void TFrmScripts::RunNow(const QString& name)
{
    // No engine, or a run already going, and the request is dropped.
    if (!context_.engine || context_.engine->running())
        return;
    progress_->SetScriptName(name);
    try {
        // Without a selectedRows callback the script gets an empty list of rows; only syntax
        // errors are caught here, as an error box.
        RunOnSelectedMessages(*context_.engine, name, context_.selectedRows ? context_.selectedRows() : QList<int>());
    } catch (const ScriptSyntaxError& error) {
        dialogs_.error(error.text());
    }
}

void TFrmScripts::ScriptSaved(const QString& name)
{
    if (setup_->scriptName() == name)
        setup_->Refresh();
}

void TFrmScripts::ScriptDeleted(const QString& name)
{
    if (setup_->scriptName() == name)
        setup_->ChooseScript(QString());
}

void TFrmScripts::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows coming from the window system, such as restoring from minimised, do not reload
    // anything.
    if (event->spontaneous())
        return;
    PopulateScriptNames();
    InitButtonFields();
    edit_->SetEditorFont(MessageFont(context_));
    setup_->Refresh();
}

void TFrmScripts::closeEvent(QCloseEvent* event)
{
    // If the editor's question is refused the window stays open and nothing is written.
    if (!edit_->QueryScriptSave()) {
        event->ignore();
        return;
    }
    event->accept();
    SaveButtonFields();
}

// Escape stops a running script, and closes the window otherwise.
void TFrmScripts::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A visible panel means a run is going, so Escape goes to its Cancel.
    if (progress_->isVisible())
        progress_->cancelButton().click();
    else
        close();
}

}  // namespace kiv
