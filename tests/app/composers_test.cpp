// The composers as the program joins them: reply, forward and bounce of the selected message,
// and the command line's mailto text. The composer's picture for the documentation comes from
// here too: set KIVMAIL_SCREENSHOT_DIR to save it as "composer.png".
#include "app/debug_trace.h"
#include "app/fake_mail_program.h"
#include "app/gui/composers.h"
#include "app/gui/main_window.h"
#include "app/gui/program_parts.h"
#include "app/dialog_answers.h"
#include "app/mail_data_root.h"
#include "app/running_program.h"
#include "app/start_up.h"
#include "common/ini_file.h"
#include "compose/gui/frm_send.h"
#include "store/gui/index_window.h"
#include "test_support.h"
#include "view/gui/frm_msg.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// Fixture on test::RunningProgram whose data root names Work as the default account, sets an SMTP
// host and a reply header built from %sender%; the Work account supplies a name and an address.
class ComposersTest : public test::RunningProgram {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::BuildMailDataRoot(root, "[Mail]\r\nDefaultAccount=Work\r\nSMTP=smtp.example.org\r\n"
                                                  "[Message]\r\nReplyHeader=\"\"%sender% wrote:\"\"\r\n"));
        ASSERT_TRUE(test::WriteFile(root + "accounts.ini", "[Work]\r\nName=Robin Reader\r\nEmail=robin@example.org\r\n"));
    }

    void TearDown() override
    {
        // Composers still open are deleted before the running program is torn down; parts is null
        // when Start never ran.
        if (parts) {
            for (TfrmSend* composer : parts->composers().open())
                delete composer;
        }
        RunningProgram::TearDown();
    }

    // Reads every entry of the open mailbox and matches its Subject header; -1 when none matches,
    // which Run then reports through EXPECT_GE.
    int RowOf(const QByteArray& subject)
    {
        for (int row = 0; row < static_cast<int>(window.store().entries().size()); ++row) {
            if (window.store().ReadMessage(row).value_or(QByteArray()).contains("Subject: " + subject))
                return row;
        }
        return -1;
    }

    // Selects the message and runs the command; the composer it opened.
    TfrmSend* Run(MainCommand command, const QByteArray& subject, int& row)
    {
        row = RowOf(subject);
        EXPECT_GE(row, 0);
        window.findChild<TFrmIndex*>()->SelectEntryRow(row);
        // Counting before and after makes sure the command opened exactly one composer, taken as
        // the last in the list.
        const qsizetype before = parts->composers().open().size();
        window.action(command)->trigger();
        const QList<TfrmSend*> open = parts->composers().open();
        EXPECT_EQ(open.size(), before + 1);
        // Null when nothing opened, which each caller asserts on.
        return open.isEmpty() ? nullptr : open.last();
    }
};

TEST_F(ComposersTest, AReplyQuotesTheMessageAndMarksItsRow)
{
    Start();
    int row = -1;
    TfrmSend* composer = Run(MainCommand::Reply, "Lunch on Friday?", row);
    ASSERT_NE(composer, nullptr);
    const ComposeFields f = composer->Fields();
    EXPECT_EQ(f.mode, "reply");
    EXPECT_EQ(f.subject, "Re: Lunch on Friday?");
    EXPECT_TRUE(f.to.contains("ann@example.net")) << f.to.toStdString();
    EXPECT_TRUE(f.styled);  // the coloured quote
    const QString text = composer->editor()->toPlainText();
    // The reply header's %sender% becomes the sender's name, and each quoted line starts with ">".
    EXPECT_TRUE(text.startsWith("Ann Example wrote:\n>Shall we try the new place on the corner?")) << text.toStdString();
    // The entry's icon divided by 4 gives the answered state: 1 after a reply, 2 after a forward
    // and 3 after a bounce, as these tests expect.
    EXPECT_EQ(window.store().entries()[row].icon / 4, 1);
    EXPECT_TRUE(composer->isVisible());
}

TEST_F(ComposersTest, AForwardTakesTheAttachmentsAlong)
{
    Start();
    int row = -1;
    TfrmSend* composer = Run(MainCommand::Forward, "Your itinerary", row);
    ASSERT_NE(composer, nullptr);
    const ComposeFields f = composer->Fields();
    EXPECT_EQ(f.mode, "forward");
    EXPECT_EQ(f.subject, "Fwd: Your itinerary");
    EXPECT_TRUE(f.to.isEmpty());
    ASSERT_EQ(f.attachments.size(), 1);
    EXPECT_TRUE(f.attachments[0].endsWith("itinerary.pdf"));
    EXPECT_TRUE(composer->editor()->toPlainText().contains(">Your booking is attached."));
    EXPECT_EQ(window.store().entries()[row].icon / 4, 2);
}

TEST_F(ComposersTest, ABounceKeepsSubjectSenderAndHtml)
{
    Start();
    int row = -1;
    TfrmSend* composer = Run(MainCommand::Bounce, "December news (HTML)", row);
    ASSERT_NE(composer, nullptr);
    const ComposeFields f = composer->Fields();
    EXPECT_EQ(f.mode, "bounce");
    EXPECT_EQ(f.subject, "December news (HTML)");
    // A bounce keeps the original sender as a fixed sender and opens with no recipient.
    EXPECT_EQ(f.fixedSender, "news@example.org");
    EXPECT_TRUE(f.to.isEmpty());
    EXPECT_TRUE(f.styled);
    EXPECT_TRUE(composer->editor()->toPlainText().contains("Short days, long reads."));
    EXPECT_EQ(window.store().entries()[row].icon / 4, 3);
}

TEST_F(ComposersTest, NothingSelectedOpensNothing)
{
    Start();
    // With no row selected the reply has no message to work on.
    window.findChild<TFrmIndex*>()->list().clearSelection();
    window.action(MainCommand::Reply)->trigger();
    EXPECT_TRUE(parts->composers().open().isEmpty());
}

TEST_F(ComposersTest, TheCommandLinesMailtoFillsANewComposer)
{
    // "/m" with a mailto text opens a composer at start; the %20 in the subject is decoded, and
    // the account is the DefaultAccount, Work.
    Start({"/m", "mailto:ann@example.net?subject=Hello%20Ann"});
    const QList<TfrmSend*> open = parts->composers().open();
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(open[0]->isVisible());
    const ComposeFields f = open[0]->Fields();
    EXPECT_EQ(f.to, "ann@example.net");
    EXPECT_EQ(f.subject, "Hello Ann");
    EXPECT_EQ(f.account, "Work");
}

// A message queued from a composer lands in Out; opened for editing it leaves Out, and
// closing the composer with "Yes" queues it again.
TEST_F(ComposersTest, AQueuedMessageIsEditedAndQueuedAgain)
{
    Start();
    TfrmSend* composer = parts->composers().NewMessage();
    composer->findChild<QPlainTextEdit*>("To")->setPlainText("ann@example.net");
    composer->SetSubject("Tickets");
    composer->Queue(false);
    // Queue closes the composer by deferred deletion; running those events removes it from the
    // open list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(parts->composers().open().isEmpty());

    window.OpenMailbox("Out");
    ASSERT_EQ(window.store().entries().size(), 1u);
    const QByteArray queued = window.store().ReadMessage(0).value_or(QByteArray());
    EXPECT_TRUE(queued.contains("\r\nStatus: RQ\r\n")) << queued.toStdString();
    window.findChild<TFrmIndex*>()->SelectEntryRow(0);
    // Editing takes the message out of Out, so the mailbox is empty while the composer is open.
    window.action(MainCommand::EditMessage)->trigger();
    ASSERT_EQ(parts->composers().open().size(), 1);
    TfrmSend* edited = parts->composers().open().front();
    EXPECT_EQ(edited->Fields().to, "ann@example.net");
    EXPECT_EQ(edited->Fields().subject, "Tickets");
    EXPECT_TRUE(window.store().entries().empty());

    // Closing asks whether to queue; answered Yes, the message goes back into Out.
    test::AnswerNextDialog<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(edited->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window.store().entries().size(), 1u);
    EXPECT_TRUE(window.store().ReadMessage(0).value_or(QByteArray()).contains("Subject: Tickets"));
}

// "Do not ask again" after a cancelled spell check: the answer is in the file for the next
// composer.
TEST_F(ComposersTest, SpellingAnswersAreKeptInTheSettingsFile)
{
    Start();
    parts->composers().SaveSpellSettings({true, false, false});
    const IniFile ini = IniFile::Load(root + "kivmail.ini");
    EXPECT_FALSE(ini.ReadBool("Program", "AskSpell", true));
    EXPECT_FALSE(ini.ReadBool("Program", "SpellProceed", true));
    // Keys the spell answers do not touch keep their values, here ShowGuide.
    EXPECT_EQ(ini.ReadString("Program", "ShowGuide", ""), "0");  // the rest of the file stays
    // The settings for the next composer are read back and carry the saved answers.
    const SpellGateSettings next = parts->composers().Settings().spell;
    EXPECT_FALSE(next.askSpell);
    EXPECT_FALSE(next.spellProceed);
}

TEST_F(ComposersTest, OtherWaysToOpenAComposer)
{
    // A template whose first line sets the subject through %subject% and whose %body% stands for
    // the text.
    ASSERT_TRUE(test::WriteFile(root + "Templates/Thanks.txt", "%subject%:Thank you\r\n%body%\r\nMany thanks.\r\n"));
    Start();
    const QString file = root + "Attach/itinerary.pdf";
    struct Case {
        const char* name;
        std::function<void()> open;
        QString to;
        QString subject;
        QStringList attachments;
    };
    const Case cases[] = {
        {"files dropped on the main window", [&] { Q_EMIT window.filesDropped({file}); }, "", "", {file}},
        {"a mailto link clicked in the view",
         [&] { Q_EMIT window.findChild<TFrmMsg*>()->mailtoRequested("mailto:bob@example.net"); }, "bob@example.net", "",
         {}},
        {"new from template",
         [&] {
             // Walks every menu for the "Thanks" item of the template menu; the title is matched
             // with its ampersand.
             for (QMenu* menu : window.findChildren<QMenu*>()) {
                 for (QAction* item : menu->actions()) {
                     if (menu->title() == "New from &Template" && item->text() == "Thanks")
                         item->trigger();
                 }
             }
         },
         "", "Thank you", {}},
    };
    for (const Case& c : cases) {
        // Names the case in failure output, since all cases share one loop.
        SCOPED_TRACE(c.name);
        const qsizetype before = parts->composers().open().size();
        c.open();
        const QList<TfrmSend*> open = parts->composers().open();
        // Each way must open exactly one new visible composer filled as the case says.
        ASSERT_EQ(open.size(), before + 1);
        EXPECT_TRUE(open.last()->isVisible());
        const ComposeFields f = open.last()->Fields();
        EXPECT_EQ(f.to, c.to);
        EXPECT_EQ(f.subject, c.subject);
        EXPECT_EQ(f.attachments, c.attachments);
    }
}

// Each composer opens where the last one left the place for it: 24 pixels further on.
TEST_F(ComposersTest, ComposersCascade)
{
    // The saved composer place is 10,20 with a size of 300 by 200.
    ASSERT_TRUE(test::WriteFile(root + "kivmail.ini", "[Program]\r\nShowGuide=0\r\n"
                                                      "[EditWindow]\r\nLeft=10\r\nTop=20\r\nWidth=300\r\nHeight=200\r\n"));
    Start();
    const TfrmSend* first = parts->composers().NewMessage();
    const TfrmSend* second = parts->composers().NewMessage();
    // The first composer opens at the saved place and the second 24 pixels right and down, at
    // 34,44; the file then holds 58,68, the place for a third.
    EXPECT_EQ(first->geometry().topLeft(), QPoint(10, 20));
    EXPECT_EQ(second->geometry().topLeft(), QPoint(34, 44));
    const IniFile ini = IniFile::Load(root + "kivmail.ini");
    EXPECT_EQ(ini.ReadInteger("EditWindow", "Left", 0), 58);
    EXPECT_EQ(ini.ReadInteger("EditWindow", "Top", 0), 68);
}

TEST_F(ComposersTest, PictureOfAStyledReply)
{
    // A signature with %fullname% and %email%, so the reply carries a filled-in signature.
    ASSERT_TRUE(test::WriteFile(root + "Signatures/Default.txt", "-- \r\n%fullname%\r\n%email%\r\n"));
    Start();
    int row = -1;
    TfrmSend* composer = Run(MainCommand::Reply, "Lunch on Friday?", row);
    ASSERT_NE(composer, nullptr);
    composer->editor()->moveCursor(QTextCursor::Start);
    // Text is typed at the start, above the quote.
    composer->editor()->insertHtml("Yes, <b>Friday</b> suits me. Shall we say <i>half past twelve</i>?<br><br>");
    // A fixed size makes the picture the same on each run.
    composer->resize(760, 660);
    const QPixmap picture = composer->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 600);
    const QString folder = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath("composer.png"), "PNG"));
    }
}

}  // namespace
