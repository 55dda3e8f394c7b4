#include "store/index_lines.h"

#include "store/index_line.h"
#include "store/line_reader.h"

#include <QFile>
#include <algorithm>
#include <future>
#include <system_error>
#include <thread>

namespace kiv {
namespace {

// Below this, a thread of its own costs more than it saves.
constexpr qint64 kMinPartBytes = qint64{4} << 20;

// Reads the lines that start at or after `from` and before `to`.
std::optional<IndexEntries> ReadPart(const QString& path, qint64 from, qint64 to, const DateTimeText* dates,
                                     int counter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(std::max<qint64>(from - 1, 0)))
        return std::nullopt;
    LineReader lines(file);
    QByteArrayView line;
    // The byte before `from` ends the line that belongs to the part before (or, at a line
    // start, is its line end): reading one line from there leaves the reader at `from` or at
    // the first line starting after it.
    if (from > 0)
        lines.Next(&line);
    IndexEntries part;
    IndexLineReader reader(dates);
    while (lines.Position() < to && lines.Next(&line)) {
        bool dateReadable = true;
        IndexItem item = reader.Read(line, &dateReadable);
        if (!dateReadable || item.number < 1 || item.number > counter)
            return std::nullopt;
        part.push_back(std::move(item));
    }
    return part;
}

// Reads a part on a thread of its own, or when none can be started, on the thread that asks
// for its result.
std::future<std::optional<IndexEntries>> StartPart(const QString& path, qint64 from, qint64 to,
                                                   const DateTimeText* dates, int counter)
{
    try {
        return std::async(std::launch::async, ReadPart, path, from, to, dates, counter);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, ReadPart, path, from, to, dates, counter);
    }
}

// Entries are taken from the front of the part, which gives each block back as soon as it is
// empty; the whole takes the same block again for its next entries, so no fresh memory is
// touched.
void Append(IndexEntries& whole, IndexEntries&& part)
{
    for (; !part.empty(); part.pop_front())
        whole.push_back(std::move(part.front()));
}

}  // namespace

int IndexReadParts(qint64 bytes)
{
    const auto processors = static_cast<qint64>(std::max(1u, std::thread::hardware_concurrency()));
    return static_cast<int>(std::clamp<qint64>(bytes / kMinPartBytes, 1, processors));
}

std::optional<IndexEntries> ReadIndexLines(const QString& path, qint64 from, int parts, const DateTimeText* dates,
                                           int counter)
{
    const qint64 size = QFile(path).size();
    const qint64 length = std::max<qint64>(size - from, 0);
    auto bound = [&](int part) { return part == parts ? size : from + length * part / parts; };
    std::vector<std::future<std::optional<IndexEntries>>> others;
    for (int part = 1; part < parts; ++part)
        others.push_back(StartPart(path, bound(part), bound(part + 1), dates, counter));
    std::optional<IndexEntries> whole = ReadPart(path, from, bound(1), dates, counter);
    for (auto& other : others) {
        std::optional<IndexEntries> part = other.get();
        if (whole && part)
            Append(*whole, std::move(*part));
        else
            whole.reset();
    }
    return whole;
}

}  // namespace kiv
