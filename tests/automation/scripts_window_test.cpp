// The "Filters and Scripts" window: the lists of scripts run on all mail, saving and deleting
// in the editor, the user settings of a script, the user buttons and dry runs. Set
// KIVMAIL_SCREENSHOT_DIR to save the editor as "script-editor.png".
#include "automation/builtin_scripts.h"
#include "automation/gui/buttons_page.h"
#include "automation/gui/edit_script_page.h"
#include "automation/gui/frm_scripts.h"
#include "automation/gui/setup_script_page.h"
#include "automation/script_buttons.h"
#include "automation/script_save_guard.h"
#include "common/ini_file.h"
#include "fake_script_host.h"
#include "script_test_support.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace kiv::test {
namespace {

// The host tells the window of each run's progress, as the program's host does.
class ReportingHost : public FakeScriptHost {
public:
    // Set by Open once the window exists, so progress is only forwarded while it is set.
    std::function<void(int, int)> progress;
    void Progress(int line, int total) override
    {
        // The fake host's own handling runs before the forward to the window.
        FakeScriptHost::Progress(line, total);
        if (progress)
            progress(line, total);
    }
};

class ScriptsWindowTest : public ::testing::Test {
protected:
    // folders and host are declared before engine, so both exist when the engine is built from
    // them.
    ScriptsWindowTest() : engine(host, folders.environment)
    {
        // A zero interval lets events in after every line, so duringEvents callbacks and key
        // presses can act in the middle of a run.
        engine.SetEventInterval(std::chrono::milliseconds(0));
        context.engine = &engine;
        context.scriptFolder = folders.environment.scriptFolder;
        context.settingsFile = folders.environment.settingsFile;
        context.mailFolder = folders.environment.mailFolder;
        context.helpFolder = folders.environment.appFolder + u"Help/"_qs;
        // Two mailboxes and one account; the setup page test counts these in the list boxes.
        context.mailboxNames = [] { return QStringList{u"Inbox"_qs, u"Archive"_qs}; };
        context.accountNames = [] { return QStringList{u"Work"_qs}; };
        // Opening and cancelling are only recorded, so tests can check the URL and the number of
        // cancels.
        context.openWithDesktop = [this](const QUrl& target) { opened.append(target); };
        context.cancelRun = [this] { ++cancels; };
    }

    // The window, shown, with its questions answered from `answers` and its notices recorded.
    TFrmScripts& Open()
    {
        // Each call replaces the window, so a table test can start every case afresh.
        window = std::make_unique<TFrmScripts>(context, nullptr);
        ScriptsWindowDialogs dialogs;
        dialogs.askYesNo = [this](const QString& text) {
            questions.append(text);
            // Answers are used in order; when none are left the answer is no.
            return !answers.isEmpty() && answers.takeFirst();
        };
        dialogs.notice = [this](const QString& text, NoticeKind) { notices.append(text); };
        dialogs.error = [this](const QString& text) { errors.append(text); };
        window->SetDialogs(dialogs);
        // Forwards run progress to the window so its progress panel updates during runs.
        host.progress = [this](int line, int total) { window->ShowRunProgress(line, total); };
        window->show();
        return *window;
    }

    template <typename T>
    T& Child(const char* name) const
    {
        // Widgets are found by object name. A missing one throws with that name, which GoogleTest
        // reports as a failure instead of a null dereference.
        T* child = window->findChild<T*>(QLatin1String(name));
        if (!child)
            throw std::runtime_error(name);
        return *child;
    }
    QString ScriptText(const QString& name) const
    {
        return ReadTextFile(folders.environment.scriptFolder + name + u".kiv"_qs).text;
    }
    void WriteSettings(const QString& text) const
    {
        // The text goes through IniFile, so the window reads a file in the form that IniFile
        // writes.
        IniFile::FromText(text).Save(folders.environment.settingsFile);
    }
    QStringList Entries(const char* list) const
    {
        QStringList names;
        for (int row = 0; row < Child<QListWidget>(list).count(); ++row)
            names.append(Child<QListWidget>(list).item(row)->text());
        return names;
    }
    QStringList Items(const char* box) const
    {
        QStringList names;
        for (int row = 0; row < Child<QComboBox>(box).count(); ++row)
            names.append(Child<QComboBox>(box).itemText(row));
        return names;
    }
    // Chooses a script in the editor's name box as the user does.
    void ChooseInEditor(const QString& name) const
    {
        QComboBox& box = Child<QComboBox>("ScriptName");
        box.setCurrentIndex(box.findText(name));
        // setCurrentIndex does not emit textActivated, which Qt sends only for a user's choice, so
        // the signal is sent by hand.
        Q_EMIT box.textActivated(name);
    }

    ScriptFolders folders;
    ReportingHost host;
    ScriptEngine engine;
    ScriptsWindowContext context;
    std::unique_ptr<TFrmScripts> window;
    QList<bool> answers;
    QStringList questions;
    QStringList notices;
    QStringList errors;
    QList<QUrl> opened;
    int cancels = 0;
};

struct ListCase {
    const char* name;
    QStringList entries;
    QList<int> selected;
    QString choice;
    const char* button;
    QStringList expected;
};

TEST_F(ScriptsWindowTest, ListButtonsAddRemoveAndMoveEntries)
{
    const QStringList abc{u"a"_qs, u"b"_qs, u"c"_qs};
    // Adding trims the choice, allows a duplicate and ignores a blank. Removing drops every
    // selected row. Up and Down move each selected row one place, and a row already at the end
    // stays: moving rows 0 and 2 of a, b, c up gives a, c, b.
    const ListCase cases[] = {
        {"add trimmed", {u"a"_qs}, {}, u"  b  "_qs, "IncomingAdd", {u"a"_qs, u"b"_qs}},
        {"add duplicate", {u"a"_qs}, {}, u"a"_qs, "IncomingAdd", {u"a"_qs, u"a"_qs}},
        {"add blank", {u"a"_qs}, {}, u"   "_qs, "IncomingAdd", {u"a"_qs}},
        {"remove selected", abc, {0, 2}, {}, "IncomingRemove", {u"b"_qs}},
        {"up", abc, {1, 2}, {}, "IncomingUp", {u"b"_qs, u"c"_qs, u"a"_qs}},
        {"up first stays", abc, {0, 2}, {}, "IncomingUp", {u"a"_qs, u"c"_qs, u"b"_qs}},
        {"down", abc, {0, 1}, {}, "IncomingDown", {u"c"_qs, u"a"_qs, u"b"_qs}},
        {"down last stays", abc, {2}, {}, "IncomingDown", abc},
        {"outgoing list", abc, {0}, {}, "OutgoingDown", {u"b"_qs, u"a"_qs, u"c"_qs}},
    };
    Open();
    for (const ListCase& c : cases) {
        // The list and choice box follow from the button name's prefix.
        const char* list = QByteArray(c.button).startsWith("Incoming") ? "IncomingList" : "OutgoingList";
        QListWidget& widget = Child<QListWidget>(list);
        widget.clear();
        widget.addItems(c.entries);
        for (int row : c.selected)
            widget.item(row)->setSelected(true);
        Child<QComboBox>(QByteArray(c.button).startsWith("Incoming") ? "IncomingChoice" : "OutgoingChoice")
            .setEditText(c.choice);
        // Some list buttons are push buttons and some are tool buttons, so both types are tried.
        if (QPushButton* button = window->findChild<QPushButton*>(QLatin1String(c.button)))
            button->click();
        else
            Child<QToolButton>(c.button).click();
        EXPECT_EQ(Entries(list), c.expected) << c.name;
    }
}

TEST_F(ScriptsWindowTest, ListsDropScriptsThatAreGoneAndAreWrittenOnClose)
{
    folders.WriteScript(u"one"_qs, u""_qs);
    folders.WriteScript(u"two"_qs, u""_qs);
    // "gone" has no script file and is left out of both lists, with the order of the others kept.
    WriteSettings(u"[Scripts]\nIncoming=\"two,gone,one\"\nOutgoing=\"gone\"\n"_qs);
    Open();
    EXPECT_EQ(Entries("IncomingList"), QStringList({u"two"_qs, u"one"_qs}));
    EXPECT_TRUE(Entries("OutgoingList").isEmpty());
    EXPECT_EQ(Items("RunChoice").size(), 2);
    // Each button's box starts with an empty entry.
    EXPECT_EQ(Items("ButtonScript1").value(0), QString());

    Child<QComboBox>("OutgoingChoice").setEditText(u"one"_qs);
    Child<QPushButton>("OutgoingAdd").click();
    // Closing writes both lists to the settings file, read back here through InitButtonFields.
    window->close();
    EXPECT_TRUE(window->isHidden());
    const ScriptButtons saved = InitButtonFields(IniFile::Load(context.settingsFile));
    EXPECT_EQ(saved.incoming, QStringList({u"two"_qs, u"one"_qs}));
    EXPECT_EQ(saved.outgoing, QStringList({u"one"_qs}));
}

struct SetupNameCase {
    const char* name;
    QList<int> selected;
    QString choice;
    QString expected;
};

TEST_F(ScriptsWindowTest, SetupTakesTheOnlySelectedEntryElseTheChoice)
{
    for (const char* name : {"one", "two", "three"})
        folders.WriteScript(QLatin1String(name), u""_qs);
    WriteSettings(u"[Scripts]\nIncoming=\"one,two\"\n"_qs);
    // With exactly one entry selected, that entry is set up. With two or none, the choice box's
    // text is used, trimmed.
    const SetupNameCase cases[] = {
        {"one selected", {1}, u"three"_qs, u"two"_qs},
        {"two selected", {0, 1}, u" three "_qs, u"three"_qs},
        {"none selected", {}, u"one"_qs, u"one"_qs},
    };
    Open();
    for (const SetupNameCase& c : cases) {
        // The first tab is chosen again each round because Setup moves to the setup page.
        window->tabs().setCurrentIndex(0);
        Child<QListWidget>("IncomingList").clearSelection();
        for (int row : c.selected)
            Child<QListWidget>("IncomingList").item(row)->setSelected(true);
        Child<QComboBox>("IncomingChoice").setEditText(c.choice);
        Child<QPushButton>("IncomingSetup").click();
        EXPECT_EQ(window->setupPage().scriptName(), c.expected) << c.name;
        EXPECT_EQ(Child<QComboBox>("SetupChoice").currentText(), c.expected) << c.name;
        EXPECT_EQ(window->tabs().currentWidget(), &window->setupPage()) << c.name;
    }
}

struct SetupRowsCase {
    const char* name;
    QString script;  // empty: no script chosen
    QString text;
    QStringList valueRows;  // "Value1=description|value|first entry|entry count" of each shown row
    QStringList fileButtons;
    bool noSettingsText;
};

TEST_F(ScriptsWindowTest, SetupPageShowsTheSettingsOfTheScript)
{
    // %bool% gives a list of two starting with Yes, and %headers% gives fifteen starting with
    // From. %mailboxes% and %accounts% give the names from the context. The label keeps the blank
    // left where the marker was cut out, and unused slots stay hidden.
    const SetupRowsCase cases[] = {
        {"values and a file", u"mixed"_qs,
         u"external $userdata1 \"Move %bool%\" Yes\nexternal $userdata3 \"Header %headers%\" Subject\n"
         "external $userdata4 \"Box %mailboxes%\" Archive\nexternal $userfile2 \"Word list\" \"x/words.txt\"\n"_qs,
         {u"Value1=Move |Yes|Yes|2"_qs, u"Value3=Header |Subject|From|15"_qs, u"Value4=Box |Archive|Inbox|2"_qs},
         {u"File2=Word list"_qs}, false},
        {"accounts only", u"acc"_qs, u"external $userdata2 \"Send as %accounts%\" Work\n"_qs,
         {u"Value2=Send as |Work|Work|1"_qs}, {}, false},
        {"no settings", u"plain"_qs, u"set $a \"x\"\n"_qs, {}, {}, true},
        {"no script", QString(), QString(), {}, {}, false},
    };
    // The "no script" case writes nothing and later chooses an empty name.
    for (const SetupRowsCase& c : cases)
        if (!c.script.isEmpty())
            folders.WriteScript(c.script, c.text);
    Open();
    for (const SetupRowsCase& c : cases) {
        window->setupPage().ChooseScript(c.script);
        QStringList rows;
        for (int slot = 1; slot <= 4; ++slot) {
            const QString box = u"Value"_qs + QString::number(slot);
            auto* value = window->findChild<QComboBox*>(box);
            auto* label = window->findChild<QLabel*>(u"ValueLabel"_qs + QString::number(slot));
            ASSERT_TRUE(value && label);
            EXPECT_EQ(label->isHidden(), value->isHidden());
            if (!value->isHidden())
                rows.append(box + u'=' + label->text() + u'|' + value->currentText() + u'|' + value->itemText(0) + u'|'
                            + QString::number(value->count()));
        }
        QStringList files;
        for (const char* button : {"File1", "File2", "File3", "File4"})
            if (!Child<QPushButton>(button).isHidden())
                files.append(QLatin1String(button) + u'=' + Child<QPushButton>(button).text());
        EXPECT_EQ(rows, c.valueRows) << c.name;
        EXPECT_EQ(files, c.fileButtons) << c.name;
        // The file panel shows only when some file button does. The no-settings texts show only
        // for a chosen script without settings, not when no script is chosen.
        EXPECT_EQ(Child<QWidget>("FilePanel").isHidden(), c.fileButtons.isEmpty()) << c.name;
        EXPECT_EQ(!Child<QLabel>("NoSettings").isHidden(), c.noSettingsText) << c.name;
        EXPECT_EQ(!Child<QLabel>("NoSettingsMore").isHidden(), c.noSettingsText) << c.name;
    }
    window->setupPage().ChooseScript(u"mixed"_qs);
    // The file is opened from the mail folder by its name alone; the "x/" part of the stored value
    // is not used.
    Child<QPushButton>("File2").click();
    EXPECT_EQ(opened.value(0), QUrl::fromLocalFile(context.mailFolder + u"words.txt"_qs));
}

// A value left in its box goes into the script file, and into the editor when it holds
// that script.
TEST_F(ScriptsWindowTest, LeavingAValueSavesItIntoFileAndEditor)
{
    folders.WriteScript(u"move"_qs, u"external $userdata1 \"Target %mailboxes%\" Inbox\nmove\n"_qs);
    Open();
    // The editor holds the same script, so the new value must reach it too.
    ChooseInEditor(u"move"_qs);
    window->setupPage().ChooseScript(u"move"_qs);
    Child<QComboBox>("Value1").setEditText(u"Archive"_qs);
    // Ending the edit is what saves the value; the signal is sent here by hand.
    Q_EMIT Child<QComboBox>("Value1").lineEdit()->editingFinished();
    // The line is rewritten in the program's form, with the value quoted and CR LF line ends.
    const QString expected = u"External $userdata1 \"Target %mailboxes%\" \"Archive\"\r\nmove\r\n"_qs;
    EXPECT_EQ(ScriptText(u"move"_qs), expected);
    // The editor shows LF line ends with no final one, so the file text is converted and one LF is
    // added before comparing.
    EXPECT_EQ(window->editPage().editor().toPlainText() + u"\n"_qs, QString(expected).replace(u"\r\n"_qs, u"\n"_qs));
    window->close();
    EXPECT_TRUE(window->isHidden()) << "the editor counts as saved";
}

struct SaveCase {
    const char* name;
    QString typedName;
    QList<bool> answers;
    QString editorName;  // afterwards
    QString oneText;     // afterwards, of the files "one" and "other"
    QString otherText;
    QStringList notices;
    bool listed;  // the typed name is in the boxes of names afterwards
};

TEST_F(ScriptsWindowTest, SaveWritesByNameAndAsksBeforeReplacing)
{
    const QString edited = u"edited\r\n"_qs;
    // A blank name does nothing, and an invalid one only gives a notice. The same name overwrites
    // "one", and a new name writes a new file and moves the editor to it. An existing other file
    // is overwritten only after a yes; after a no the editor stays on "one".
    const SaveCase cases[] = {
        {"blank", u"  "_qs, {}, u"one"_qs, u"old\r\n"_qs, u"other\r\n"_qs, {}, false},
        {"invalid", u"a:b"_qs, {}, u"one"_qs, u"old\r\n"_qs, u"other\r\n"_qs,
         {u"Invalid filename! Cannot use \\/:*?\"<>|"_qs}, false},
        {"same name", u"one"_qs, {}, u"one"_qs, edited, u"other\r\n"_qs, {}, true},
        {"new name", u"new"_qs, {}, u"new"_qs, u"old\r\n"_qs, u"other\r\n"_qs, {}, true},
        {"existing, no", u"other"_qs, {false}, u"one"_qs, u"old\r\n"_qs, u"other\r\n"_qs, {}, true},
        {"existing, yes", u"other"_qs, {true}, u"other"_qs, u"old\r\n"_qs, edited, {}, true},
    };
    for (const SaveCase& c : cases) {
        // Files are rewritten, new.kiv is removed and the window is reopened each round, so the
        // cases do not affect each other.
        folders.WriteScript(u"one"_qs, u"old"_qs);
        folders.WriteScript(u"other"_qs, u"other"_qs);
        QFile::remove(folders.environment.scriptFolder + u"new.kiv"_qs);
        Open();
        ChooseInEditor(u"one"_qs);
        window->editPage().editor().setPlainText(u"edited"_qs);
        Child<QComboBox>("ScriptName").setEditText(c.typedName);
        answers = c.answers;
        notices.clear();
        Child<QPushButton>("Save").click();
        EXPECT_EQ(window->editPage().scriptName(), c.editorName) << c.name;
        EXPECT_EQ(ScriptText(u"one"_qs), c.oneText) << c.name;
        EXPECT_EQ(ScriptText(u"other"_qs), c.otherText) << c.name;
        EXPECT_EQ(notices, c.notices) << c.name;
        // Only names the text was saved under appear among the setup page's scripts.
        EXPECT_EQ(Items("SetupChoice").contains(c.typedName), c.listed) << c.name;
        if (c.typedName == u"new"_qs) {
            EXPECT_EQ(ScriptText(u"new"_qs), edited);
        }
    }
}

struct DeleteCase {
    const char* name;
    QString typedName;
    QList<bool> answers;
    bool kept;
    QStringList notices;
};

TEST_F(ScriptsWindowTest, DeleteAsksAndTakesTheScriptOutOfEveryList)
{
    // A name with no file gives a notice and no question, and after a no everything stays. After a
    // yes the file goes, and the script leaves the Incoming list, both pages and, once the window
    // closes, the settings file.
    const DeleteCase cases[] = {
        {"missing", u"ghost"_qs, {}, true, {u"Script \"ghost\" does not exist!"_qs}},
        {"no", u"doomed"_qs, {false}, true, {}},
        {"yes", u"doomed"_qs, {true}, false, {}},
    };
    for (const DeleteCase& c : cases) {
        folders.WriteScript(u"doomed"_qs, u"external $userdata1 \"Box\" In"_qs);
        WriteSettings(u"[Scripts]\nIncoming=\"doomed\"\n"_qs);
        Open();
        ChooseInEditor(u"doomed"_qs);
        window->setupPage().ChooseScript(u"doomed"_qs);
        Child<QComboBox>("ScriptName").setEditText(c.typedName);
        answers = c.answers;
        questions.clear();
        notices.clear();
        Child<QPushButton>("Delete").click();
        EXPECT_EQ(QFileInfo::exists(folders.environment.scriptFolder + u"doomed.kiv"_qs), c.kept) << c.name;
        EXPECT_EQ(notices, c.notices) << c.name;
        // One question per answer given, so the missing script asks nothing.
        EXPECT_EQ(questions.size(), c.answers.size()) << c.name;
        EXPECT_EQ(Entries("IncomingList").contains(u"doomed"_qs), c.kept) << c.name;
        EXPECT_EQ(window->setupPage().scriptName().isEmpty(), !c.kept) << c.name;
        EXPECT_EQ(window->editPage().scriptName().isEmpty(), !c.kept) << c.name;
        window->close();
        EXPECT_EQ(InitButtonFields(IniFile::Load(context.settingsFile)).incoming.contains(u"doomed"_qs), c.kept)
            << c.name;
    }
    // questions is cleared each round, so only the last round's question is left.
    EXPECT_EQ(questions, QStringList({u"I am about to delete script \"doomed\".\nAre you sure?"_qs}));
    // After the deletion, the editor and its name box are left empty.
    EXPECT_TRUE(window->editPage().editor().toPlainText().isEmpty());
    EXPECT_TRUE(Child<QComboBox>("ScriptName").currentText().isEmpty());
    EXPECT_TRUE(window->isHidden());
}

// Unsaved text stops the first attempt to leave it, with a notice; the second one passes.
TEST_F(ScriptsWindowTest, UnsavedTextIsRefusedOnceThenDropped)
{
    folders.WriteScript(u"one"_qs, u"first"_qs);
    folders.WriteScript(u"two"_qs, u"second"_qs);
    Open();
    ChooseInEditor(u"one"_qs);
    window->editPage().editor().setPlainText(u"changed"_qs);

    // Leaving the changed text is refused with the save notice, and the name box goes back to
    // "one". The second try loads "two" and drops the change.
    ChooseInEditor(u"two"_qs);
    EXPECT_EQ(notices, QStringList{ScriptSaveGuard::NoticeText()});
    EXPECT_EQ(Child<QComboBox>("ScriptName").currentText(), u"one"_qs);
    ChooseInEditor(u"two"_qs);
    EXPECT_EQ(window->editPage().editor().toPlainText(), u"second"_qs);

    window->editPage().editor().setPlainText(u"changed again"_qs);
    // Closing with unsaved text works the same way. The first close is refused with another
    // notice, and the second closes without saving, so "two" keeps its text.
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(notices.size(), 2);
    window->close();
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(ScriptText(u"two"_qs), u"second\r\n"_qs);
}

TEST_F(ScriptsWindowTest, EditScriptOpensTheSetupScriptInTheEditor)
{
    folders.WriteScript(u"one"_qs, u"external $userdata1 \"Box\" In"_qs);
    Open();
    Child<QPushButton>("EditScript").click();
    // With no script set up, the button leaves the editor without a script.
    EXPECT_TRUE(window->editPage().scriptName().isEmpty()) << "no script set up";
    window->setupPage().ChooseScript(u"one"_qs);
    Child<QPushButton>("EditScript").click();
    EXPECT_EQ(window->editPage().scriptName(), u"one"_qs);
    EXPECT_EQ(Child<QComboBox>("ScriptName").currentText(), u"one"_qs);
    EXPECT_EQ(window->editPage().editor().toPlainText(), u"external $userdata1 \"Box\" In"_qs);
    EXPECT_EQ(window->tabs().currentWidget(), &window->editPage());
}

TEST_F(ScriptsWindowTest, ButtonsGoThroughTheSettingsFileUnchanged)
{
    folders.WriteScript(u"tidy"_qs, u""_qs);
    // The [Other] section must survive the window's save.
    WriteSettings(u"[Other]\nKeep=1\n[Scripts]\nButton1Script=old\nButton1Desc=Old one\n"_qs);
    Open();
    EXPECT_EQ(Child<QComboBox>("ButtonScript1").currentText(), u"old"_qs);
    EXPECT_EQ(Child<QLineEdit>("ButtonDesc1").text(), u"Old one"_qs);

    QComboBox& second = Child<QComboBox>("ButtonScript2");
    // Button boxes list an empty entry, then the scripts found.
    EXPECT_EQ(Items("ButtonScript2"), QStringList({QString(), u"tidy"_qs}));
    second.setCurrentIndex(1);
    Q_EMIT second.textActivated(u"tidy"_qs);
    // Choosing a script fills the empty description with its name.
    EXPECT_EQ(Child<QLineEdit>("ButtonDesc2").text(), u"tidy"_qs);
    // A command link and a description with quotes must both go through the file unchanged.
    Child<QComboBox>("ButtonScript0").setEditText(u"checkmail/Work"_qs);
    Child<QLineEdit>("ButtonDesc0").setText(u"\"Check\" work"_qs);
    int saves = 0;
    QObject::connect(window.get(), &TFrmScripts::buttonsSaved, [&] { ++saves; });
    window->close();
    // Closing emits buttonsSaved exactly once.
    EXPECT_EQ(saves, 1);

    const IniFile settings = IniFile::Load(context.settingsFile);
    EXPECT_EQ(settings.ReadString(u"Other"_qs, u"Keep"_qs, {}), u"1"_qs);
    const ScriptButtons buttons = InitButtonFields(settings);
    EXPECT_EQ(buttons.slots[1].script, u"tidy"_qs);
    EXPECT_EQ(buttons.slots[9].script, u"checkmail/Work"_qs);
    EXPECT_EQ(buttons.slots[9].description, u"\"Check\" work"_qs);
    // Reopening reads the saved description back into the buttons page.
    Open();
    EXPECT_EQ(window->buttonsPage().buttonSlots()[9].description, u"\"Check\" work"_qs);
}

TEST_F(ScriptsWindowTest, DryRunFillsTheDebugColumns)
{
    Open();
    bool panelShown = false;
    // Runs while the engine lets events in, so it sees the window mid-run: the progress panel
    // shown and RunNow disabled.
    host.duringEvents = [&] {
        panelShown = Child<QWidget>("RunProgress").isVisible() && !Child<QPushButton>("RunNow").isEnabled();
    };
    Child<QComboBox>("ScriptName").setEditText(u"try"_qs);
    // The escaped \n makes $a two lines long. The debug columns give it two rows, the second with
    // an empty name.
    window->editPage().editor().setPlainText(u"set $a \"one\\ntwo\"\nset #n 5"_qs);
    Child<QPushButton>("DryRun").click();
    EXPECT_TRUE(panelShown);
    // After the run the panel is hidden and RunNow is enabled again.
    EXPECT_FALSE(Child<QWidget>("RunProgress").isVisible());
    EXPECT_TRUE(Child<QPushButton>("RunNow").isEnabled());
    const QStringList names = Child<QPlainTextEdit>("DebugNames").toPlainText().split(u'\n');
    const QStringList values = Child<QPlainTextEdit>("DebugValues").toPlainText().split(u'\n');
    const qsizetype a = names.indexOf(u"$a"_qs);
    ASSERT_GE(a, 0);
    EXPECT_EQ(values.mid(a, 2), QStringList({u"one"_qs, u"two"_qs}));
    EXPECT_EQ(names.value(a + 1), QString());
    EXPECT_EQ(values.value(names.indexOf(u"#n"_qs)), u"5"_qs);
    EXPECT_TRUE(errors.isEmpty());

    // A syntax error is shown through the error dialog with its text.
    window->editPage().editor().setPlainText(u"set"_qs);
    Child<QPushButton>("DryRun").click();
    EXPECT_EQ(errors, QStringList{u"Set needs at least 2 parameters"_qs});
}

TEST_F(ScriptsWindowTest, CancelAndEscapeStopARunningScript)
{
    folders.WriteScript(u"go"_qs, u"set #n 1\nset #n 2"_qs);
    Open();
    ChooseInEditor(u"go"_qs);
    // Presses Escape once, while the run lets events in; the run is cancelled through cancelRun.
    host.duringEvents = [&] {
        if (cancels == 0)
            QTest::keyClick(window.get(), Qt::Key_Escape);
    };
    Child<QPushButton>("DryRun").click();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(window->isVisible()) << "Escape belonged to Cancel";
    // With no run going, Escape closes the window.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isHidden());
}

TEST_F(ScriptsWindowTest, Screenshot)
{
    // The built-in scripts are written so that "Filter Message" can be opened.
    SaveBuiltIn(folders.environment.scriptFolder);
    Open();
    window->resize(640, 440);
    window->tabs().setCurrentWidget(&window->editPage());
    ChooseInEditor(u"Filter Message"_qs);
    EXPECT_FALSE(window->editPage().editor().toPlainText().isEmpty());
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    // The picture is saved only when the variable names a folder.
    const QString folder = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + u"/script-editor.png"_qs));
    }
}

}  // namespace
}  // namespace kiv::test
