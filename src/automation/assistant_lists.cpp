/*
 * Holds the incoming and outgoing filter lists from one file and writes them back after every
 * change. Each editing method checks its indexes through Contains, changes the vector that
 * mutableList picks and ends in Save. Save clears lastError_, writes through SaveFilters and emits
 * Changed whether or not the write succeeded.
 */
#include "automation/assistant_lists.h"

#include <algorithm>

namespace kiv {

AssistantLists::AssistantLists(QString path, QString mailerName, QObject* parent)
    : QObject(parent), path_(std::move(path)), mailerName_(std::move(mailerName))
{
}

void AssistantLists::Load()
{
    file_ = LoadFilters(path_);
    Q_EMIT Changed();
}

const std::vector<TFilter>& AssistantLists::list(bool incoming) const
{
    return incoming ? file_.incoming : file_.outgoing;
}

std::vector<TFilter>& AssistantLists::mutableList(bool incoming)
{
    return incoming ? file_.incoming : file_.outgoing;
}

bool AssistantLists::Contains(bool incoming, qsizetype index) const
{
    // Negative indexes fail here before the cast to size_t, which would otherwise make them huge.
    return index >= 0 && static_cast<size_t>(index) < list(incoming).size();
}

bool AssistantLists::Save()
{
    lastError_.clear();
    const bool saved = SaveFilters(path_, file_, mailerName_, &lastError_);
    Q_EMIT Changed();
    return saved;
}

bool AssistantLists::Add(bool incoming, const TFilter& filter)
{
    mutableList(incoming).push_back(filter);
    return Save();
}

bool AssistantLists::AddToBoth(const TFilter& filter)
{
    return AddEach(filter, filter);
}

bool AssistantLists::AddEach(const std::optional<TFilter>& incoming, const std::optional<TFilter>& outgoing)
{
    // With nothing to add, it returns true without writing or emitting Changed.
    if (!incoming && !outgoing)
        return true;
    if (incoming)
        file_.incoming.push_back(*incoming);
    if (outgoing)
        file_.outgoing.push_back(*outgoing);
    return Save();
}

bool AssistantLists::Replace(bool incoming, qsizetype index, const TFilter& filter)
{
    if (!Contains(incoming, index))
        return false;
    mutableList(incoming)[index] = filter;
    return Save();
}

bool AssistantLists::Remove(bool incoming, qsizetype index)
{
    if (!Contains(incoming, index))
        return false;
    std::vector<TFilter>& filters = mutableList(incoming);
    filters.erase(filters.begin() + index);
    return Save();
}

bool AssistantLists::Duplicate(bool incoming, qsizetype index)
{
    if (!Contains(incoming, index))
        return false;
    std::vector<TFilter>& filters = mutableList(incoming);
    // The copy is made before push_back, because a reallocation could invalidate filters[index].
    filters.push_back(TFilter(filters[index]));
    return Save();
}

bool AssistantLists::CopyToOther(bool incoming, qsizetype index)
{
    if (!Contains(incoming, index))
        return false;
    // The source entry stays where it is in its own list.
    mutableList(!incoming).push_back(list(incoming)[index]);
    return Save();
}

bool AssistantLists::Move(bool incoming, qsizetype from, qsizetype to)
{
    if (!Contains(incoming, from) || !Contains(incoming, to))
        return false;
    std::vector<TFilter>& filters = mutableList(incoming);
    const auto first = filters.begin();
    // The ones between shift by one: moving 1 to 3 in A B C D gives A C D B, and moving 3 to 1
    // gives A D B C.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    return Save();
}

}  // namespace kiv
