#pragma once

#include "ui/gui/notice_window.h"

#include <QString>
#include <functional>

class QWidget;

namespace kiv {

// The questions and notices of the script window; tests answer them in place of the user.
struct ScriptsWindowDialogs {
    // A Yes/No warning; true for Yes.
    std::function<bool(const QString& text)> askYesNo;
    // A notice at the mouse pointer.
    std::function<void(const QString& text, NoticeKind kind)> notice;
    // The program's error box.
    std::function<void(const QString& text)> error;

    // The desktop's boxes, owned by `window`.
    static ScriptsWindowDialogs Desktop(QWidget* window);
};

}  // namespace kiv
