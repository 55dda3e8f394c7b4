// The program's answers to a running script: the input window, message boxes, Escape and
// Cancel, programs started with their own working folder.
#include "automation/gui/desktop_script_host.h"
#include "automation/gui/frm_input.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace kiv {
namespace {

// Runs `act` on the modal window once it is shown.
void WhenModalShown(const std::function<void(QWidget&)>& act)
{
    // singleShot(0) queues the action for the next event-loop turn, which happens inside the modal
    // loop of the call made after this. It must therefore be armed before that blocking call.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(*modal);
    });
}

// Unlike a throwing lookup, this records a non-fatal failure naming the widget and still returns
// the pointer.
template <typename T>
T* Child(const QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST(TFrmInput, ShowsThePromptAsBoldPlainText)
{
    // The empty list with index -1 leaves only the typed default "Joe". The markup in the prompt
    // is shown as literal text.
    TFrmInput window(QStringLiteral("<b>Your</b> name?"), {}, QStringLiteral("Joe"), -1);
    EXPECT_EQ(window.windowTitle(), "Script running requires input...");
    EXPECT_EQ(window.promptLabel()->text(), "<b>Your</b> name?");
    EXPECT_EQ(window.promptLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(window.promptLabel()->font().bold());
    EXPECT_TRUE(window.comboBox()->isEditable());
    EXPECT_EQ(window.comboBox()->maxVisibleItems(), 12);
    EXPECT_EQ(window.comboBox()->currentText(), "Joe");
    EXPECT_TRUE(Child<QPushButton>(window, "BtnProceed")->isDefault());
    EXPECT_EQ(Child<QPushButton>(window, "BtnCancel")->text(), "Cancel Script");
    EXPECT_TRUE(Child<QLabel>(window, "LabelNote")->text().startsWith("Why am I seeing this box?"));
    // Three line breaks, so the note spans four lines.
    EXPECT_EQ(Child<QLabel>(window, "LabelNote")->text().count(u'\n'), 3);
}

TEST(TFrmInput, ListsTheEntriesWithTheFirstSelected)
{
    // Index 0 selects the first entry, which equals the default text given.
    TFrmInput window(QStringLiteral("Colour?"), {"red", "green", "blue"}, QStringLiteral("red"), 0);
    ASSERT_EQ(window.comboBox()->count(), 3);
    EXPECT_EQ(window.comboBox()->itemText(2), "blue");
    EXPECT_EQ(window.comboBox()->currentText(), "red");
}

// An empty answer means the window was cancelled rather than proceeded.
struct AnswerCase {
    const char* name;
    std::function<void(QWidget&)> act;
    std::optional<QString> answer;
};

TEST(DesktopScriptHost, InputBoxGivesTheTextOrCancels)
{
    DesktopScriptHost host(nullptr, QDir::tempPath());
    const AnswerCase cases[] = {
        {"proceed",
         [](QWidget& w) {
             Child<QComboBox>(w, "ComboInput")->setEditText(QStringLiteral("typed"));
             Child<QPushButton>(w, "BtnProceed")->click();
         },
         QStringLiteral("typed")},
        {"cancel", [](QWidget& w) { Child<QPushButton>(w, "BtnCancel")->click(); }, std::nullopt},
        {"escape", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }, std::nullopt},
        {"close", [](QWidget& w) { w.close(); }, std::nullopt},
    };
    // Each case arms its action, then blocks in InputBox until that action ends the window.
    for (const AnswerCase& c : cases) {
        WhenModalShown(c.act);
        EXPECT_EQ(host.InputBox(QStringLiteral("Name?"), {}, QString(), -1), c.answer) << c.name;
        host.ProcessEvents();  // the Escape of one case does not reach the next
    }
}

TEST(DesktopScriptHost, MessageBoxShowsPlainText)
{
    DesktopScriptHost host(nullptr, QDir::tempPath());
    WhenModalShown([](QWidget& w) {
        // A reference dynamic_cast throws if the modal window is no QMessageBox.
        auto& box = dynamic_cast<QMessageBox&>(w);
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.text(), "<i>not</i> markup");
        // Accepting ends the modal loop so the MessageBox call below returns.
        box.accept();
    });
    host.MessageBox(QStringLiteral("<i>not</i> markup"), false);
}

TEST(DesktopScriptHost, EscapeAndCancelStopTheRunOnce)
{
    DesktopScriptHost host(nullptr, QDir::tempPath());
    QWidget somewhere;
    // Escape in any widget of the application, not just a script window, is reported by the next
    // ProcessEvents and then cleared. Cancel sets the same one-shot stop.
    EXPECT_FALSE(host.ProcessEvents());
    QTest::keyClick(&somewhere, Qt::Key_Escape);
    EXPECT_TRUE(host.ProcessEvents());
    EXPECT_FALSE(host.ProcessEvents());
    host.Cancel();
    EXPECT_TRUE(host.ProcessEvents());
    EXPECT_FALSE(host.ProcessEvents());
}

// The started program works in the folder given, and the program's own folder stays.
TEST(DesktopScriptHost, RunAndWaitUsesTheFolderOfThatProcessOnly)
{
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    DesktopScriptHost host(nullptr, QDir::tempPath());
    // Relies on a "touch" program being found on the system path.
    host.RunAndWait(QStringLiteral("touch"), {QStringLiteral("made here")}, folder.path());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("made here"))));
    // The program's own working folder is unchanged after the run.
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(DesktopScriptHost, SeamsReachWhoeverFilledThem)
{
    DesktopScriptHost host(nullptr, QStringLiteral("/sounds"));
    QStringList calls;
    host.refreshMailboxes = [&] { calls << "refresh"; };
    host.log = [&](int level, const QString& html) { calls << QString::number(level) + html; };
    host.playSoundFile = [&](const QString& file) { calls << file; };
    // Each host call reaches the std::function stored just above, with its arguments unchanged,
    // including the markup of the log text.
    host.RefreshMailboxes();
    host.Log(2, QStringLiteral("<b>x</b>"));
    host.PlaySound(QStringLiteral("/a.wav"));
    host.DialUp();  // left empty: nothing happens
    EXPECT_EQ(calls, QStringList({"refresh", "2<b>x</b>", "/a.wav"}));
}

TEST(TFrmInput, Screenshot)
{
    TFrmInput window(QStringLiteral("Which colour should the reply use?"), {"red", "green", "blue"},
                     QStringLiteral("red"), 0);
    window.show();
    const QPixmap picture = window.grab();
    ASSERT_FALSE(picture.isNull());
    // Without this variable, the test only checks that the grab produced a picture.
    const QString folder = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + "/script-input.png"));
    }
}

}  // namespace
}  // namespace kiv
