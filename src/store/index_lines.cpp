#include "store/index_lines.h"

#include "store/index_line.h"
#include "store/line_reader.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

namespace kiv {
namespace {

// Below this, a thread of its own costs more than it saves.
constexpr qint64 kMinThreadBytes = qint64{4} << 20;
constexpr int kPiecesPerThread = 8;

// The entry numbers met so far, one bit each, shared by the threads that read the pieces.
class SeenNumbers {
public:
    explicit SeenNumbers(int counter) : words_(static_cast<size_t>(counter) / 64 + 1) {}

    // False when `number` (0 to the counter) was met before.
    bool Add(int number)
    {
        const auto at = static_cast<size_t>(number);
        const quint64 bit = quint64{1} << (at % 64);
        return (words_[at / 64].fetch_or(bit, std::memory_order_relaxed) & bit) == 0;
    }

private:
    std::vector<std::atomic<quint64>> words_;
};

// What every line of an index must keep to.
struct LineRules {
    const DateTimeText* dates;  // when set, a non-empty date must read in this format
    int counter;                // numbers lie in 1..counter
    SeenNumbers* seen;          // when set, no number may come twice
};

bool Keeps(const LineRules& rules, const IndexItem& item, bool dateReadable)
{
    return dateReadable && item.number >= 1 && item.number <= rules.counter &&
           (!rules.seen || rules.seen->Add(item.number));
}

// True when no entry number appears twice, found by sorting the numbers.
bool AllDifferent(const IndexEntries& items)
{
    std::vector<int> numbers;
    numbers.reserve(items.size());
    for (const IndexItem& item : items)
        numbers.push_back(item.number);
    std::sort(numbers.begin(), numbers.end());
    return std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
}

// One reading of an index file, shared by its threads. The file is cut into pieces of about
// equal size, claimed one at a time: the thread that asked for the reading takes them from the
// front and reads them straight into the whole list; the helper threads take them from the
// back, each piece into a list of its own that the whole list takes over at the end. So a
// thread that is held up reads fewer pieces, and only what the helpers read is moved.
class Reading {
public:
    Reading(const QString& path, qint64 from, qint64 size, const IndexSplit& split, const LineRules& rules)
        : path_(path), from_(from), size_(size), pieceCount_(std::max(split.pieces, 1)),
          rules_(rules), back_(pieceCount_), helped_(static_cast<size_t>(pieceCount_))
    {
    }

    // Reads pieces from the front into `whole`.
    void ReadFront(IndexEntries& whole)
    {
        ReadPieces([this] { return Claim(true); }, [&whole](int) -> IndexEntries& { return whole; });
    }

    // Reads pieces from the back, each into its own list.
    void ReadBack()
    {
        ReadPieces([this] { return Claim(false); }, [this](int piece) -> IndexEntries& {
            return helped_[static_cast<size_t>(piece)];
        });
    }

    // After all threads are done: the pieces the helpers read, appended in order. Entries are
    // taken from the front of each, which gives each block back as soon as it is empty; the
    // whole takes the same block again for its next entries, so no fresh memory is touched.
    bool Finish(IndexEntries& whole)
    {
        if (failed_)
            return false;
        for (int piece = front_; piece < pieceCount_; ++piece) {
            for (IndexEntries& part = helped_[static_cast<size_t>(piece)]; !part.empty(); part.pop_front())
                whole.push_back(std::move(part.front()));
        }
        return true;
    }

private:
    // The next piece from the front or the back; -1 when none is left or a piece failed.
    int Claim(bool fromFront)
    {
        const std::lock_guard lock(mutex_);
        if (failed_ || front_ >= back_)
            return -1;
        return fromFront ? front_++ : --back_;
    }

    qint64 Bound(int piece) const
    {
        return piece == pieceCount_ ? size_ : from_ + std::max<qint64>(size_ - from_, 0) * piece / pieceCount_;
    }

    // Reads the pieces `claim` gives until none is left; a failure stops every thread.
    template <typename ClaimNext, typename ListOf>
    void ReadPieces(ClaimNext claim, ListOf listOf)
    {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            failed_ = true;
            return;
        }
        LineReader lines(file);
        IndexLineReader reader(rules_.dates);
        qint64 readTo = -1;  // where the piece read last ended
        for (int piece = claim(); piece >= 0; piece = claim()) {
            const qint64 from = Bound(piece);
            const bool inPlace = from == readTo || Skip(lines, from);
            if (!inPlace || !ReadPiece(lines, reader, Bound(piece + 1), listOf(piece))) {
                failed_ = true;
                return;
            }
            readTo = Bound(piece + 1);
        }
    }

    // Leaves the reader at the first line starting at or after `from`. The byte before `from`
    // ends the line that belongs to the piece before (or, at a line start, is its line end):
    // reading one line from there leaves the reader at `from` or at the first line after it.
    static bool Skip(LineReader& lines, qint64 from)
    {
        QByteArrayView line;
        if (!lines.Seek(std::max<qint64>(from - 1, 0)))
            return false;
        if (from > 0)
            lines.Next(&line);
        return true;
    }

    // Reads the lines from where the reader stands that start before `to`; a piece that follows
    // the one read last goes on without going back in the file.
    bool ReadPiece(LineReader& lines, IndexLineReader& reader, qint64 to, IndexEntries& into) const
    {
        QByteArrayView line;
        while (lines.Position() < to && lines.Next(&line)) {
            bool dateReadable = true;
            IndexItem& item = into.emplace_back(reader.Read(line, &dateReadable));
            if (!Keeps(rules_, item, dateReadable))
                return false;
        }
        return true;
    }

    const QString path_;
    const qint64 from_;
    const qint64 size_;
    const int pieceCount_;
    const LineRules rules_;
    std::mutex mutex_;
    int front_ = 0;  // the first piece not taken from the front
    int back_;       // the last piece taken from the back
    std::atomic<bool> failed_ = false;
    std::vector<IndexEntries> helped_;  // by piece, those read by the helpers
};

// Starts a helper thread; when none can be started, the pieces are left to the others.
std::future<void> StartHelper(Reading& reading)
{
    try {
        return std::async(std::launch::async, [&reading] { reading.ReadBack(); });
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace

IndexSplit SplitIndexReading(qint64 bytes)
{
    const auto processors = static_cast<qint64>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = static_cast<int>(std::clamp<qint64>(bytes / kMinThreadBytes, 1, processors));
    return {threads, threads == 1 ? 1 : threads * kPiecesPerThread};
}

std::optional<IndexEntries> ReadIndexLines(const QString& path, qint64 from, const IndexSplit& split,
                                           const DateTimeText* dates, int counter)
{
    // Numbers are checked off as they are read, in a bitmap no larger than the file; a counter
    // far above that leaves the check to a sort at the end.
    const qint64 size = QFile(path).size();
    std::optional<SeenNumbers> seen;
    if (counter / 8 <= size)
        seen.emplace(counter);
    Reading reading(path, from, size, split, {dates, counter, seen ? &*seen : nullptr});
    std::vector<std::future<void>> helpers;
    for (int helper = 1; helper < std::min(split.threads, split.pieces); ++helper)
        helpers.push_back(StartHelper(reading));
    IndexEntries whole;
    reading.ReadFront(whole);
    for (std::future<void>& helper : helpers) {
        if (helper.valid())
            helper.get();
    }
    if (!reading.Finish(whole) || (!seen && !AllDifferent(whole)))
        return std::nullopt;
    return whole;
}

}  // namespace kiv
