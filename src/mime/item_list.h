#pragma once

#include <QList>

namespace kiv {

// An ordered list that owns its items; copies are deep.
template <typename Item>
class ItemList {
public:
    qsizetype Count() const { return items_.size(); }
    const Item& Items(qsizetype i) const { return items_.at(i); }
    Item& Items(qsizetype i) { return items_[i]; }
    void Add(const Item& item) { items_.append(item); }
    void Delete(qsizetype i) { items_.removeAt(i); }
    void Clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    QList<Item> items_;
};

}  // namespace kiv
