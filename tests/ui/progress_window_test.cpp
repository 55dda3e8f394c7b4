#include "ui/gui/progress_window.h"

#include "app/dialog_answers.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace kiv;

namespace {

class ProgressWindowTest : public ::testing::Test {
protected:
    qint64 now = 1000;
    ProgressWindow window{nullptr, [this] { return now; }};

    bool Shown() const { return window.dialog() && window.dialog()->isVisible(); }
    // Clicks Stop from the event loop, as the user would while the work goes on.
    void ClickStopSoon()
    {
        QTimer::singleShot(0, [this] {
            ASSERT_TRUE(window.dialog());
            window.dialog()->findChild<QPushButton*>("Stop")->click();
        });
    }
};

struct Report {
    qint64 at;  // milliseconds since the work began
    qint64 done;
    bool shown;
};

}  // namespace

// Quick work never shows the window; work that goes on past half a second shows it from then.
TEST_F(ProgressWindowTest, ShowsOnlyAfterHalfASecond)
{
    const struct {
        const char* name;
        std::vector<Report> reports;
    } cases[] = {
        {"quick work", {{0, 10, false}, {200, 50, false}, {499, 99, false}, {499, 100, false}}},
        {"slow work", {{0, 10, false}, {400, 20, false}, {500, 30, true}, {900, 60, true}, {1300, 100, false}}},
        {"one late report", {{0, 1, false}, {5000, 2, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 start = now;
        for (const Report& r : c.reports) {
            now = start + r.at;
            EXPECT_TRUE(window.ShowProgress("Compressing mailbox...", r.done, 100));
            EXPECT_EQ(Shown(), r.shown) << "at " << r.at;
        }
        // The work has returned to the event loop: the window goes, and the next work
        // starts its own half second.
        QCoreApplication::processEvents();
        EXPECT_FALSE(Shown());
        now += 10000;
    }
}

TEST_F(ProgressWindowTest, ShowsTheTextAndHowFar)
{
    window.ShowProgress("Loading mailbox...", 0, 4'000'000'000'000);
    now += 600;
    window.ShowProgress("Loading mailbox...", 1'000'000'000'000, 4'000'000'000'000);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(window.dialog()->findChild<QLabel*>()->text(), "Loading mailbox...");
    const auto* bar = window.dialog()->findChild<QProgressBar*>();
    EXPECT_EQ(bar->value() * 4, bar->maximum());
}

TEST_F(ProgressWindowTest, StopEndsTheWorkAndTheNextWorkGoesOn)
{
    window.ShowProgress("Compressing mailbox...", 1, 100);
    now += 600;
    ASSERT_TRUE(window.ShowProgress("Compressing mailbox...", 2, 100));
    ClickStopSoon();
    EXPECT_FALSE(window.ShowProgress("Compressing mailbox...", 3, 100));
    EXPECT_FALSE(Shown());
    // A new piece of work is not stopped by the old Stop.
    EXPECT_TRUE(window.ShowProgress("Loading mailbox...", 1, 100));
    EXPECT_FALSE(Shown());
}

TEST_F(ProgressWindowTest, EscapeStopsToo)
{
    window.ShowProgress("Compressing mailbox...", 1, 100);
    now += 600;
    ASSERT_TRUE(window.ShowProgress("Compressing mailbox...", 2, 100));
    QTimer::singleShot(0, [this] { window.dialog()->reject(); });
    EXPECT_FALSE(window.ShowProgress("Compressing mailbox...", 3, 100));
}

// The file name is shown as it stands, whatever it looks like.
TEST_F(ProgressWindowTest, AttachmentQuestionAnswers)
{
    const struct {
        const char* button;
        StoreUi::AttachmentAnswer answer;
    } cases[] = {
        {"&Yes", StoreUi::AttachmentAnswer::Yes},
        {"&No", StoreUi::AttachmentAnswer::No},
        {"&Always No", StoreUi::AttachmentAnswer::AlwaysNo},
    };
    const QString name = "<img src=\"https://example.org/x.png\">report.pdf";
    for (const auto& c : cases) {
        test::AnswerNextDialog<QMessageBox>([&](QMessageBox* box) {
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->text(), "This message contains attached file:\n" + name + "\nDelete the file as well (no undo)?");
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == c.button)
                    button->click();
            }
        });
        EXPECT_EQ(window.AskDeleteAttachment(name), c.answer) << c.button;
    }
}
