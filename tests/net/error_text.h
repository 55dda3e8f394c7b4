#pragma once

#include <QString>

namespace kiv::test {

// Runs `action` and gives the message of the `Error` it raises, or "no error".
template <class Error, class Action>
QString ErrorText(Action&& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.Message();
    }
    return QStringLiteral("no error");
}

}  // namespace kiv::test
