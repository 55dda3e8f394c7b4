#pragma once

#include "mime/item_list.h"

#include <QString>

namespace kiv {

// One mail address: a display name (may be empty) and the bare address.
struct TmsMailAddress {
    QString Name;
    QString Address;

    void Clear()
    {
        Name.clear();
        Address.clear();
    }
    bool operator==(const TmsMailAddress&) const = default;
};

// An ordered list of addresses.
class TmsAddressList : public ItemList<TmsMailAddress> {
public:
    void AddAddress(const QString& address, const QString& name) { items_.append({name, address}); }
};

}  // namespace kiv
