#pragma once

#include "app/settings.h"

#include <functional>
#include <variant>
#include <vector>

namespace kiv {

// One key of kivmail.ini: where it lives, who reads and writes it, and the member of
// Settings that holds it.
struct SettingKey {
    enum Flag : unsigned {
        kLoad = 1,        // read by LoadIni at start
        kSave = 2,        // written by SaveIni at shutdown
        kOptions = 4,     // written by the options window
        kQuoted = 8,      // written inside double quotes so that blanks survive
        kDialUpPass = 16, // scrambled in the file, in the clear in memory
    };
    using Field = std::variant<bool*, int*, QString*>;

    QString section;
    QString key;
    unsigned flags;
    std::function<Field(Settings&)> field;
};

// All keys, in the order SaveIni writes them into a new file.
const std::vector<SettingKey>& SettingKeys();

}  // namespace kiv
