#pragma once

#include <QString>
#include <vector>

namespace kiv {

// The ".d" file of a mailbox: numbers of messages deleted from the list but still in the
// mailbox file, one per line. Lines that are not a positive number are skipped.
std::vector<int> ReadDeletionList(const QString& path);

// Adds numbers at the end of the list without rewriting it.
bool AppendDeletionList(const QString& path, const std::vector<int>& numbers, QString* error = nullptr);

bool WriteDeletionList(const QString& path, const std::vector<int>& numbers, QString* error = nullptr);

}  // namespace kiv
