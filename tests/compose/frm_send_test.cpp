// The composer window over a fake program: what it hands over, when it lets itself be
// closed, the spelling gate, templates and "mailto:" texts.
#include "app/dialog_answers.h"
#include "compose/gui/frm_send.h"
#include "compose/gui/spell_dialog.h"
#include "fake_composer_host.h"
#include "test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QLabel>

#include <gtest/gtest.h>

namespace kiv {
namespace {

using test::AnswerNextDialog;

// Looks a widget up by object name; a missing one records a non-fatal failure and returns nullptr,
// so the test goes on.
template <typename Widget>
Widget* Child(QWidget* window, const char* name)
{
    auto* child = window->findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unreadable file reads as empty, so the comparison fails instead of the test stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Flush()
{
    // Deferred deletes are sent explicitly, so a composer that closed itself is destroyed now and
    // its QPointer is null before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void Answer(QMessageBox::StandardButton button)
{
    // The handler clicks the given standard button on the message box that AnswerNextDialog hands
    // it.
    AnswerNextDialog<QMessageBox>([button](QMessageBox* box) { box->button(button)->click(); });
}

class ComposerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::FakeComposerHost host;

    void SetUp() override
    {
        host.settings.signaturesFolder = dir.filePath("Signatures");
        host.settings.templatesFolder = dir.filePath("Templates");
        host.settings.programFolder = dir.path();
        // Wrapping at 20 columns is what splits the long editor line in the first test.
        host.settings.wrapAllAt = 20;
        host.settings.underlineMisspelled = false;
        QDir(dir.path()).mkpath("Signatures");
        QDir(dir.path()).mkpath("Templates");
        // The default signature expands %fullname% for the chosen account; its CRLF endings come
        // back as LF in Fields.
        ASSERT_TRUE(test::WriteFile(dir.filePath("Signatures/Default.txt"), "-- \r\n%fullname%\r\n"));
        Account work;
        work.name = "Work";
        work.fullName = "Wendy Worker";
        work.email = "wendy@work.example";
        work.replyTo = "replies@work.example";
        Account home;
        home.name = "Home";
        home.sig = "";
        // Home is listed first but Work is the default, so a new composer picks Work by the
        // setting, not by list order.
        host.accounts = {home, work};
        host.settings.defaultAccount = "Work";
    }

    // A composer that deletes itself when closed; the pointer turns null then.
    QPointer<TfrmSend> Open()
    {
        auto* composer = new TfrmSend(host);
        composer->show();
        return composer;
    }
};

TEST_F(ComposerTest, HandsOverWhatItsFieldsHold)
{
    QPointer<TfrmSend> composer = Open();
    Child<QPlainTextEdit>(composer, "To")->setPlainText("ann@example.net\nbob@example.net");
    Child<QPlainTextEdit>(composer, "Cc")->setPlainText("carl@example.net");
    Child<QPlainTextEdit>(composer, "Bcc")->setPlainText("dora@example.net");
    Child<QLineEdit>(composer, "Subject")->setText("Plans");
    Child<QLineEdit>(composer, "CustomName")->setText("X-Project");
    Child<QLineEdit>(composer, "CustomValue")->setText("Kiv");
    Child<QCheckBox>(composer, "ReturnReceipt")->setChecked(true);
    composer->editor()->setPlainText("A line that is longer than twenty columns\nshort");
    // The file does not exist, yet it is still listed and handed over.
    composer->AttachFile(dir.filePath("missing.pdf"));
    // Chooses high priority through its menu action, which is found by its text.
    for (QAction* item : composer->findChildren<QAction*>()) {
        if (item->text() == "&High")
            item->trigger();
    }

    const ComposeFields f = composer->Fields();
    EXPECT_EQ(f.account, "Work");
    EXPECT_EQ(f.to, "ann@example.net\nbob@example.net");
    EXPECT_EQ(f.cc, "carl@example.net");
    EXPECT_EQ(f.bcc, "dora@example.net");
    EXPECT_EQ(f.subject, "Plans");
    EXPECT_EQ(f.replyTo, "replies@work.example");  // the account's
    EXPECT_EQ(f.customName, "X-Project");
    EXPECT_EQ(f.customValue, "Kiv");
    EXPECT_TRUE(f.returnReceipt);
    EXPECT_EQ(f.priority, TmsPriority::ptHigh);
    // Trace at width 20: "A line that is " is 15 columns and adding "longer" would make 21, so the
    // line breaks there; "longer than twenty " is 19 columns and "columns" would pass 20.
    EXPECT_EQ(f.plainText, "A line that is \nlonger than twenty \ncolumns\nshort");
    EXPECT_FALSE(f.styled);
    EXPECT_TRUE(f.html.isEmpty());
    EXPECT_TRUE(f.signatureOn);
    EXPECT_EQ(f.signature, "-- \nWendy Worker\n");  // expanded for the account
    EXPECT_EQ(f.attachments, QStringList{dir.filePath("missing.pdf")});
    EXPECT_TRUE(Child<QListWidget>(composer, "Attachments")->isVisible());
    EXPECT_EQ(f.mode, "new");
    EXPECT_EQ(composer->windowTitle(), "Plans");
    // As a draft, the window stores itself and closes without a question, as the close tests show.
    composer->SetOrigin(ComposeOrigin::Draft);
    composer->close();
}

TEST_F(ComposerTest, StyledTextGoesAlongAsHtml)
{
    QPointer<TfrmSend> composer = Open();
    composer->SetHtmlBody("<p>Hello <b>there</b></p>");
    const ComposeFields f = composer->Fields();
    EXPECT_TRUE(f.styled);
    // Bold arrives as a font-weight style; either value is accepted.
    EXPECT_TRUE(f.html.contains("font-weight:700") || f.html.contains("font-weight:600")) << f.html.toStdString();
    // The plain version is the text without its tags.
    EXPECT_EQ(f.plainText, "Hello there");
    composer->SetOrigin(ComposeOrigin::Draft);
    composer->close();
}

TEST_F(ComposerTest, AnUnsentMessageClosesAtTheSecondAttempt)
{
    QPointer<TfrmSend> composer = Open();
    // A fresh message refuses the first close and is left alone; the second attempt closes it and
    // nothing is stored.
    EXPECT_FALSE(composer->close());
    Flush();
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->close());
    Flush();
    EXPECT_FALSE(composer);
    EXPECT_TRUE(host.stored.isEmpty());
}

TEST_F(ComposerTest, MessagesOfOutAndDraftGoBackWhenClosed)
{
    struct Case {
        const char* name;
        ComposeOrigin origin;
        std::optional<QMessageBox::StandardButton> answer;
        QList<StoreKind> stored;
    };
    const Case cases[] = {
        {"queued, queue again", ComposeOrigin::Queued, QMessageBox::Yes, {StoreKind::Queue}},
        {"queued, destroyed", ComposeOrigin::Queued, QMessageBox::No, {}},
        {"draft, without a question", ComposeOrigin::Draft, std::nullopt, {StoreKind::Draft}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.stored.clear();
        QPointer<TfrmSend> composer = Open();
        composer->SetOrigin(c.origin);
        // The answer is arranged before closing, because the close raises the question.
        if (c.answer)
            Answer(*c.answer);
        EXPECT_TRUE(composer->close());
        Flush();
        EXPECT_FALSE(composer);
        QList<StoreKind> kinds;
        // Only the kinds are compared; the stored fields are not checked here.
        for (const auto& [fields, kind] : host.stored)
            kinds << kind;
        EXPECT_EQ(kinds, c.stored);
    }
}

TEST_F(ComposerTest, ARefusedDraftKeepsTheWindowOpen)
{
    // Storing the draft fails, so the window must stay open and shown; once success is restored,
    // it closes.
    host.outcome = {false, "SMTP server is not entered", {}, {}};
    QPointer<TfrmSend> composer = Open();
    composer->SetOrigin(ComposeOrigin::Draft);
    EXPECT_FALSE(composer->close());
    Flush();
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->isVisible());
    host.outcome = {true, {}, {}, {}};
    EXPECT_TRUE(composer->close());
}

TEST_F(ComposerTest, SendingKeepsTheWindowUntilTheWorkerEnds)
{
    struct Case {
        bool failed;
        const char* status;
        bool open;
    };
    // On failure the window comes back for another try; on success it deletes itself.
    for (const Case c : {Case{true, "Error occurred, check the error log.", true}, Case{false, "Message sent.", false}}) {
        SCOPED_TRACE(c.status);
        host.sendEnds.clear();
        QPointer<TfrmSend> composer = Open();
        Child<QPlainTextEdit>(composer, "To")->setPlainText("ann@example.net");
        composer->Send();
        ASSERT_EQ(host.sent.size(), 1);
        host.sent.clear();
        // Send hides the window while the worker runs, and the window cannot be closed in the
        // meantime.
        EXPECT_FALSE(composer->isVisible());
        EXPECT_FALSE(composer->close());  // the worker belongs to it
        // Ends the send the way the worker would, through the callback that the fake host kept.
        host.finishSend(c.failed);
        Flush();
        // The host hears of the end exactly once, with the same failure flag.
        EXPECT_EQ(host.sendEnds, QList<bool>{c.failed});
        EXPECT_EQ(host.statusTexts.last(), c.status);
        EXPECT_EQ(bool(composer), c.open);
        if (composer) {
            EXPECT_TRUE(composer->isVisible());
            composer->SetOrigin(ComposeOrigin::Draft);
            composer->close();
        }
    }
}

TEST_F(ComposerTest, SpellingGatesTheSend)
{
    struct Case {
        const char* name;
        SpellGateSettings spell;
        bool cancelCheck;
        std::optional<QMessageBox::StandardButton> answer;
        bool doNotAskAgain;
        bool sends;
        QList<SpellGateSettings> saved;
    };
    // With checking off, the message is sent and no dialog appears. When a check is cancelled and
    // asking is on, "Spell check cancelled" is asked: Yes sends and No does not. With asking off,
    // a cancelled check does not send. Ticking the box saves settings with both askSpell and
    // spellProceed off. A completed check sends.
    const Case cases[] = {
        {"checking off", {false, true, true}, true, std::nullopt, false, true, {}},
        {"cancelled, asked, yes", {true, true, true}, true, QMessageBox::Yes, false, true, {}},
        {"cancelled, asked, no", {true, true, true}, true, QMessageBox::No, false, false, {}},
        {"cancelled, not asked", {true, false, false}, true, std::nullopt, false, false, {}},
        {"do not ask again", {true, true, true}, true, QMessageBox::No, true, false, {{true, false, false}}},
        {"completed", {true, true, true}, false, std::nullopt, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.settings.spell = c.spell;
        host.sent.clear();
        host.spellSaved.clear();
        QPointer<TfrmSend> composer = Open();
        Child<QPlainTextEdit>(composer, "To")->setPlainText("ann@example.net");
        composer->editor()->setPlainText("Helo there");
        // A spelling dialog handler is set up only when checking is on.
        if (c.spell.spellCheck) {
            AnswerNextDialog<SpellDialog>([&c](SpellDialog* dialog) {
                if (c.cancelCheck)
                    dialog->reject();
                else
                    dialog->done(SpellDialog::Ignore);
            });
        }
        if (c.answer) {
            AnswerNextDialog<QMessageBox>([&c](QMessageBox* box) {
                EXPECT_EQ(box->windowTitle(), "Spell check cancelled");
                // Ticking this box is what makes the composer save the spell settings in the "do
                // not ask again" case.
                box->checkBox()->setChecked(c.doNotAskAgain);
                box->button(*c.answer)->click();
            });
        }
        composer->Send();
        EXPECT_EQ(host.sent.size(), c.sends ? 1 : 0);
        EXPECT_EQ(host.spellSaved.size(), c.saved.size());
        // Bounded by the shorter list, so a count mismatch, already reported above, cannot index
        // out of range.
        for (qsizetype i = 0; i < std::min(host.spellSaved.size(), c.saved.size()); ++i) {
            EXPECT_EQ(host.spellSaved[i].askSpell, c.saved[i].askSpell);
            EXPECT_EQ(host.spellSaved[i].spellProceed, c.saved[i].spellProceed);
        }
        if (c.sends) {
            // A sending composer is not closed directly; ending the send lets it delete itself.
            host.finishSend(false);
        } else {
            composer->SetOrigin(ComposeOrigin::Draft);
            composer->close();
        }
        Flush();
    }
}

TEST_F(ComposerTest, TheSpellingDialogChangesWordsAndPassesOverQuotedLines)
{
    QPointer<TfrmSend> composer = Open();
    // Needs a loaded dictionary, and English (United States) must be the only checked entry in the
    // language menu.
    ASSERT_TRUE(composer->speller().loaded());
    QStringList offered;
    for (QAction* item : Child<QMenu>(composer, "SpellingLanguage")->actions()) {
        if (item->isChecked())
            offered << item->text();
    }
    EXPECT_EQ(offered, QStringList{"English (United States)"});
    composer->SetQuoteMarker(">");
    // With ">" as the quote marker, the misspelled word on the quoted first line is passed over,
    // so only the two "helo" are asked.
    composer->editor()->setPlainText("> wrng quoted\nhelo and helo");
    QStringList asked;
    const auto change = [&asked](SpellDialog* dialog) {
        asked << dialog->findChild<QLabel*>("UnknownWord")->text();
        dialog->findChild<QLineEdit*>("Replacement")->setText("hello");
        dialog->done(SpellDialog::Change);
    };
    AnswerNextDialog<SpellDialog>(change);
    // The second dialog's handler is arranged from a timer 400 ms later, while the check is
    // running.
    QTimer::singleShot(400, [&] { AnswerNextDialog<SpellDialog>(change); });
    // Returns true after both words are changed.
    EXPECT_TRUE(composer->CheckSpelling());
    EXPECT_EQ(asked, (QStringList{"helo", "helo"}));
    EXPECT_EQ(composer->editor()->toPlainText(), "> wrng quoted\nhello and hello");
    composer->SetOrigin(ComposeOrigin::Draft);
    composer->close();
}

TEST_F(ComposerTest, ATemplateSavedFromOneComposerFillsAnother)
{
    QPointer<TfrmSend> writer = Open();
    Child<QPlainTextEdit>(writer, "To")->setPlainText("team@example.net");
    Child<QLineEdit>(writer, "Subject")->setText("Weekly report");
    writer->editor()->setPlainText("Done:\nPlanned:");
    AnswerNextDialog<QInputDialog>([](QInputDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Enter Template Name");
        EXPECT_EQ(dialog->labelText(), "Enter the name to use for this template:");
        dialog->setTextValue("Weekly");
        dialog->accept();
    });
    writer->SaveAsTemplate();
    EXPECT_EQ(host.templateChanges, 1);
    const QString file = dir.filePath("Templates/Weekly.txt");
    const QByteArray saved = ReadAll(file);
    // The template stores To, subject, account and signature as %name%: lines, then %body% and the
    // text, with each line ending in CRLF.
    EXPECT_EQ(saved, "%to%:team@example.net\r\n%subject%:Weekly report\r\n%account%:Work\r\n%sig%:Default\r\n"
                     "%body%\r\nDone:\r\nPlanned:\r\n");

    // Saving again under the same name asks first; No leaves the file as it was.
    writer->editor()->setPlainText("Changed");
    AnswerNextDialog<QInputDialog>([](QInputDialog* dialog) {
        dialog->setTextValue("Weekly");
        dialog->accept();
    });
    // The overwrite question comes after the name prompt, so its No is arranged from a timer.
    QTimer::singleShot(300, [] { Answer(QMessageBox::No); });
    writer->SaveAsTemplate();
    EXPECT_EQ(ReadAll(file), saved);

    QPointer<TfrmSend> reader = Open();
    // Home is chosen first, so the test sees the template's account line switch it back to Work.
    Child<QComboBox>(reader, "Account")->setCurrentText("Home");
    reader->InsertTemplate("Weekly", TfrmSend::TemplateUse::Whole);
    const ComposeFields f = reader->Fields();
    EXPECT_EQ(f.to, "team@example.net");
    EXPECT_EQ(f.subject, "Weekly report");
    EXPECT_EQ(f.account, "Work");
    EXPECT_EQ(f.plainText, "Done:\nPlanned:");
    // Both composers close as drafts, so no question is asked.
    for (TfrmSend* composer : {writer.data(), reader.data()}) {
        composer->SetOrigin(ComposeOrigin::Draft);
        composer->close();
    }
}

TEST_F(ComposerTest, AMailtoTextFillsTheFields)
{
    QPointer<TfrmSend> composer = Open();
    composer->InitMailTo("mailto:ann@example.net?cc=bob@example.net&subject=Hi%20there"
                         "&body=See%20%3Cb%3Eyou%3C%2Fb%3E%0D%0Asoon");
    // Percent escapes are decoded: %20 gives a blank and the CRLF pair a line break, which the
    // editor holds as LF.
    const ComposeFields f = composer->Fields();
    EXPECT_EQ(f.to, "ann@example.net");
    EXPECT_EQ(f.cc, "bob@example.net");
    EXPECT_EQ(f.subject, "Hi there");
    EXPECT_EQ(f.plainText, "See <b>you</b>\nsoon");  // a body's markup stays text
    composer->SetOrigin(ComposeOrigin::Draft);
    composer->close();
}

}  // namespace
}  // namespace kiv
