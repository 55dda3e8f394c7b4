#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace kiv {

// The questions and notices of the mailbox tree and its properties window: dialogs in the
// program, a script in tests.
class MailboxTreeUi {
public:
    virtual ~MailboxTreeUi() = default;

    // An input box; nothing when cancelled.
    virtual std::optional<QString> AskName(const QString& title, const QString& prompt, const QString& value) = 0;
    // An OK/Cancel question.
    virtual bool Confirm(const QString& question) = 0;
    // A short notice near the mouse pointer.
    virtual void Hint(const QString& text) = 0;
    virtual void ShowError(const QString& text) = 0;
    // The password dialog; nothing when cancelled.
    virtual std::optional<QString> AskPassword(const QString& caption) = 0;
};

// The program's dialogs, parented to a window.
class DialogTreeUi : public MailboxTreeUi {
public:
    explicit DialogTreeUi(QWidget* parent) : parent_(parent) {}

    std::optional<QString> AskName(const QString& title, const QString& prompt, const QString& value) override;
    bool Confirm(const QString& question) override;
    void Hint(const QString& text) override;
    void ShowError(const QString& text) override;
    std::optional<QString> AskPassword(const QString& caption) override;

private:
    QWidget* parent_;
};

}  // namespace kiv
