#pragma once

#include <QString>

namespace kiv {

// The saved mark of the script editor: set when its text is loaded or saved, cleared by
// every change. An action that would drop unsaved text is refused once; the refusal sets the
// mark, so the next attempt passes and the changes are dropped.
class ScriptSaveGuard {
public:
    static QString NoticeText() { return QStringLiteral("Script is not saved!\nClick again to continue."); }

    bool saved() const { return saved_; }
    void MarkSaved() { saved_ = true; }
    void MarkChanged() { saved_ = false; }

    // True when the text is saved. Otherwise false, and the caller shows NoticeText().
    bool QueryScriptSave()
    {
        const bool passes = saved_;
        saved_ = true;
        return passes;
    }

private:
    bool saved_ = true;
};

}  // namespace kiv
