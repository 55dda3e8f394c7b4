// The message list over a large mailbox, for the list benchmarks: usage
//   list_bench open FILE.mbx     shows and paints the window with its empty list, as the program
//                                does before it opens a mailbox; then opens the mailbox from its
//                                index and paints the list's first page, and prints the seconds
//                                from the opening to the painted list
//   list_bench sort FILE.mbx     prints the seconds of a sort by date and of processor time it
//                                took (the index is not saved)
//   list_bench scroll FILE.mbx   shows the list's first page, as opening does (the window's first
//                                painting: fonts, style, header), then pages down to the bottom,
//                                painting each page, three times over. Each page's time is its
//                                best of the three passes, which leaves out the moments another
//                                process or the host took the processor. Prints the number of
//                                pages scrolled to, the slowest and the mean page in milliseconds,
//                                the same in processor time, which page was the slowest (the
//                                first page scrolled to is 1), the processor time of the first
//                                painting, and the slowest page of any single pass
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
#include <vector>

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

// One page's paint after scrolling to it: by the clock and in processor time, milliseconds.
struct PageTime {
    double clock = 0;
    double processor = 0;
};

// Pages from the top of the list to the bottom, painting each page.
std::vector<PageTime> ScrollPass(kiv::TFrmIndex& window, QImage& image)
{
    QScrollBar* bar = window.list().verticalScrollBar();
    bar->setValue(0);
    Paint(window, image);
    std::vector<PageTime> times;
    for (int value = bar->pageStep(); value < bar->maximum() + bar->pageStep(); value += bar->pageStep()) {
        QElapsedTimer clock;
        clock.start();
        const double processor = ThreadSeconds();
        bar->setValue(value);
        Paint(window, image);
        times.push_back({Milliseconds(clock), (ThreadSeconds() - processor) * 1e3});
    }
    return times;
}

void Scroll(kiv::TFrmIndex& window, QImage& image)
{
    const double firstPaint = ThreadSeconds();
    Paint(window, image);
    const double firstPaintMs = (ThreadSeconds() - firstPaint) * 1e3;
    constexpr int kPasses = 3;
    std::vector<PageTime> best;
    double slowestSinglePass = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const std::vector<PageTime> times = ScrollPass(window, image);
        if (best.empty())
            best = times;
        for (size_t page = 0; page < times.size(); ++page) {
            slowestSinglePass = std::max(slowestSinglePass, times[page].clock);
            best[page].clock = std::min(best[page].clock, times[page].clock);
            best[page].processor = std::min(best[page].processor, times[page].processor);
        }
    }
    double slowest = 0, total = 0, slowestProcessor = 0, totalProcessor = 0;
    size_t slowestPage = 0;  // by processor time, counted from 1
    for (size_t page = 0; page < best.size(); ++page) {
        slowest = std::max(slowest, best[page].clock);
        if (best[page].processor > slowestProcessor) {
            slowestProcessor = best[page].processor;
            slowestPage = page + 1;
        }
        total += best[page].clock;
        totalProcessor += best[page].processor;
    }
    const double pages = static_cast<double>(std::max<size_t>(best.size(), 1));
    std::printf("%zu %.2f %.3f %.2f %.3f %zu %.2f %.2f\n", best.size(), slowest, total / pages, slowestProcessor,
                totalProcessor / pages, slowestPage, firstPaintMs, slowestSinglePass);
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
    if (mode == QStringLiteral("open"))
        Paint(*window, image);
    QElapsedTimer opening;
    opening.start();
    if (!store->Open(file.completeBaseName(), false))
        return 1;
    std::printf("%zu\n", store->entries().size());
    if (mode == QStringLiteral("open")) {
        Paint(*window, image);
        std::printf("%.4f\n", Milliseconds(opening) / 1e3);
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
