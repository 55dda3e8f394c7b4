#pragma once

#include <QString>
#include <optional>

namespace kiv {

// Becoming the system's default mail program, and the one stored value that says whether
// to offer it at start ("Prompt", in the user's native settings store).
class DefaultMailProgram {
public:
    virtual ~DefaultMailProgram() = default;

    virtual bool PromptEnabled() const = 0;
    virtual void SetPromptEnabled(bool on) = 0;

    // The program that now handles "mailto" links, or nothing when that cannot be found out.
    virtual std::optional<QString> CurrentHandler() const = 0;
    virtual bool IsThisProgram(const QString& handler) const = 0;

    // Makes this program the handler. On failure *error says why.
    virtual bool RegisterDefaultMailer(QString* error) = 0;
};

}  // namespace kiv
