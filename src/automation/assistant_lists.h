#pragma once

#include "automation/filters_file.h"

#include <QObject>

#include <optional>

namespace kiv {

// The incoming and outgoing assistant lists with their file: owned by the program, shared
// with the assistants window. Every operation changes the lists in memory, writes
// filters.ini once and then emits Changed(); the lines of the file outside the two sections
// are kept. An index out of range changes nothing and returns false. A failed write keeps the
// change in memory, returns false and leaves the reason in lastError().
class AssistantLists : public QObject {
    Q_OBJECT
public:
    AssistantLists(QString path, QString mailerName, QObject* parent = nullptr);

    // Reads filters.ini (a missing file gives empty lists) without writing it.
    void Load();

    const std::vector<TFilter>& list(bool incoming) const;
    QString lastError() const { return lastError_; }

    bool Add(bool incoming, const TFilter& filter);
    // An assistant for all messages: one in each list, saved once.
    bool AddToBoth(const TFilter& filter);
    // Appends each assistant given to its list, saved once; nothing given changes nothing.
    bool AddEach(const std::optional<TFilter>& incoming, const std::optional<TFilter>& outgoing);
    // Changes an assistant in place.
    bool Replace(bool incoming, qsizetype index, const TFilter& filter);
    bool Remove(bool incoming, qsizetype index);
    // Appends a copy to the same list.
    bool Duplicate(bool incoming, qsizetype index);
    // Appends a copy to the other list.
    bool CopyToOther(bool incoming, qsizetype index);
    // Moves an assistant to the list position `to`; the ones between shift by one.
    bool Move(bool incoming, qsizetype from, qsizetype to);

Q_SIGNALS:
    void Changed();

private:
    std::vector<TFilter>& mutableList(bool incoming);
    bool Contains(bool incoming, qsizetype index) const;
    bool Save();

    QString path_;
    QString mailerName_;
    FiltersFile file_;
    QString lastError_;
};

}  // namespace kiv
