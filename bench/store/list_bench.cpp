// The message list over a large mailbox, for the list benchmarks: usage
//   list_bench open FILE.mbx     opens the mailbox from its index and paints the list's first page
//   list_bench sort FILE.mbx     prints the seconds of a sort by date and of processor time it
//                                took (the index is not saved)
//   list_bench scroll FILE.mbx   shows the list's first page, as opening does (the window's first
//                                painting: fonts, style, header), then pages down to the bottom,
//                                painting each page, and prints the number of pages scrolled to,
//                                the slowest and the mean page in milliseconds, the same in
//                                processor time, which page was the slowest (the first page
//                                scrolled to is 1), and the processor time of the first painting
// Runs on the offscreen platform. Prints the number of listed messages first.
#include "store/gui/index_window.h"
#include "store/message_list_columns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double Milliseconds(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Processor seconds of this thread: steadier than the clock on a busy machine.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void Paint(QWidget& window, QImage& image)
{
    window.render(&image);
}

// Pages through the whole list from the page shown; the slowest and mean page, by the clock
// and by processor time.
void Scroll(kiv::TFrmIndex& window, QImage& image)
{
    const double firstPaint = ThreadSeconds();
    Paint(window, image);
    const double firstPaintMs = (ThreadSeconds() - firstPaint) * 1e3;
    QScrollBar* bar = window.list().verticalScrollBar();
    double slowest = 0, total = 0, slowestProcessor = 0, totalProcessor = 0;
    int pages = 0;
    int slowestPage = 0;  // by processor time, counted from 1
    for (int value = bar->pageStep(); value < bar->maximum() + bar->pageStep(); value += bar->pageStep()) {
        QElapsedTimer clock;
        clock.start();
        const double processor = ThreadSeconds();
        bar->setValue(value);
        Paint(window, image);
        const double ms = Milliseconds(clock);
        const double processorMs = (ThreadSeconds() - processor) * 1e3;
        slowest = std::max(slowest, ms);
        if (processorMs > slowestProcessor) {
            slowestProcessor = processorMs;
            slowestPage = pages + 1;
        }
        total += ms;
        totalProcessor += processorMs;
        ++pages;
    }
    pages = std::max(pages, 1);
    std::printf("%d %.2f %.3f %.2f %.3f %d %.2f\n", pages, slowest, total / pages, slowestProcessor,
                totalProcessor / pages, slowestPage, firstPaintMs);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s open|sort|scroll FILE.mbx\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QFileInfo file(QString::fromLocal8Bit(argv[2]));
    kiv::StoreSettings settings;
    settings.mailFolder = file.absolutePath();
    // Freed only at exit, without saving: what is timed is the work, not the shutdown.
    auto* store = new kiv::MailStore(settings);
    auto* window = new kiv::TFrmIndex(*store);
    window->resize(1000, 800);
    window->show();
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    if (!store->Open(file.completeBaseName(), false))
        return 1;
    std::printf("%zu\n", store->entries().size());
    if (mode == QStringLiteral("open")) {
        Paint(*window, image);
    } else if (mode == QStringLiteral("sort")) {
        QElapsedTimer clock;
        clock.start();
        const double processor = ThreadSeconds();
        window->model().Sort(kiv::kDateColumn, true);
        Paint(*window, image);
        std::printf("%.3f %.3f\n", Milliseconds(clock) / 1e3, ThreadSeconds() - processor);
    } else if (mode == QStringLiteral("scroll")) {
        Scroll(*window, image);
    }
    std::fflush(stdout);
    std::_Exit(0);
}
