/*
 * Tests the notice window. NoticeGeometry puts a window of a given size just below a point and
 * pulls it back inside the work area. ShowNotice shows the text as plain lines, titled by its
 * kind, and the window is destroyed once closed.
 */
#include "ui/gui/notice_window.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

struct Placement {
    const char* name;
    QPoint point;
    QSize size;
    QRect expected;
};

const QRect kWork(0, 0, 800, 600);

// The top goes 24 below the point, so (100,100) gives y 124. At x 750 a 120-wide window would end
// at 870, so x becomes 800 − 120 = 680. At y 590 the bottom would pass 600, so y becomes 560. A
// window larger than the area sits at the area's origin, and a point left of the area is clamped
// to x 0.
const Placement kPlacements[] = {
    {"below the pointer", {100, 100}, {120, 40}, {100, 124, 120, 40}},
    {"pulled left at the right edge", {750, 100}, {120, 40}, {680, 124, 120, 40}},
    {"pulled up at the bottom", {100, 590}, {120, 40}, {100, 560, 120, 40}},
    {"both at the corner", {799, 599}, {120, 40}, {680, 560, 120, 40}},
    {"larger than the work area stays at its origin", {300, 300}, {900, 700}, {0, 0, 900, 700}},
    {"left of the work area", {-50, 10}, {120, 40}, {0, 34, 120, 40}},
};

}  // namespace

TEST(NoticeWindowTest, PlacedBelowThePointerInsideTheWorkArea)
{
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(NoticeGeometry(p.point, p.size, kWork), p.expected);
    }
}

TEST(NoticeWindowTest, TitledByItsKindAndShowsTheTextAsPlainLines)
{
    const struct {
        NoticeKind kind;
        const char* title;
    } kinds[] = {{NoticeKind::Info, "Info"}, {NoticeKind::Warning, "Warning"}, {NoticeKind::Error, "Error"}};
    for (const auto& k : kinds) {
        // The text holds markup, a CR LF and a lone CR; the label must show the tags literally and
        // turn both line ends into \n.
        QPointer<QWidget> notice = ShowNotice(nullptr, {10, 10}, "<b>Out mailbox</b> is empty -\r\nnothing\rto send", k.kind);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->windowTitle(), k.title);
        const auto* text = notice->findChild<QLabel*>("NoticeText");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        EXPECT_EQ(text->text(), "<b>Out mailbox</b> is empty -\nnothing\nto send");
        EXPECT_TRUE(notice->isVisible());
        notice->close();
        // Runs the pending deferred delete, so the QPointer can show that closing destroyed the
        // notice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(notice.isNull());
    }
}
