/*
 * Reads and writes the ".d" deletion list as plain text, one decimal number per line, each ending
 * in CR LF. Appending and whole rewrites both build their bytes with ListBytes, so the two always
 * share one format.
 */
#include "store/deletion_list.h"

#include "common/text_file.h"
#include "store/mailbox_file.h"

namespace kiv {
namespace {

QByteArray ListBytes(const std::vector<int>& numbers)
{
    QByteArray bytes;
    for (int number : numbers) {
        bytes += QByteArray::number(number);
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace

std::vector<int> ReadDeletionList(const QString& path)
{
    std::vector<int> numbers;
    for (const QString& line : SplitLines(ReadTextFile(path).text)) {
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        // Zero, negative numbers and lines that do not parse are all dropped, so blank or damaged
        // lines are simply skipped.
        if (ok && number > 0)
            numbers.push_back(number);
    }
    return numbers;
}

bool AppendDeletionList(const QString& path, const std::vector<int>& numbers, QString* error)
{
    const AppendResult result = AppendToFile(path, ListBytes(numbers));
    // The error text is filled in only on failure, and only when the caller gave somewhere to put
    // it.
    if (!result.ok && error)
        *error = result.error;
    return result.ok;
}

bool WriteDeletionList(const QString& path, const std::vector<int>& numbers, QString* error)
{
    return WriteFileAtomically(path, ListBytes(numbers), error);
}

}  // namespace kiv
