#pragma once

#include <QString>
#include <optional>

namespace kiv {

// The window pieces the mail store needs: the main window implements them, tests script them.
class StoreUi {
public:
    virtual ~StoreUi() = default;

    // The password dialog; nothing when cancelled.
    virtual std::optional<QString> AskPassword(const QString& caption) = 0;

    enum class AttachmentAnswer { Yes, No, AlwaysNo };
    // "This message contains attached file:" / name / "Delete the file as well (no undo)?"
    virtual AttachmentAnswer AskDeleteAttachment(const QString& fileName) = 0;

    virtual void ShowError(const QString& text) = 0;

    // The progress window of long work on a mailbox file, `text` saying what is being done;
    // false when the user asks to stop.
    virtual bool ShowProgress(const QString& text, qint64 done, qint64 total) = 0;
};

}  // namespace kiv
