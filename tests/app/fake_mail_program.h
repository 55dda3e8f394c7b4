/*
 * Overrides DefaultMailProgram with public fields a test sets: whether the prompt is on, the
 * handler reported and whether registration works. It also counts registration attempts and notes
 * whether the handler was asked for.
 */
#pragma once

#include "platform/default_mail_program.h"

namespace kiv::test {

// Answers as told and counts registrations; touches no desktop settings.
class FakeMailProgram : public DefaultMailProgram {
public:
    bool prompt = true;
    std::optional<QString> handler = QString("thunderbird.desktop");
    bool registerWorks = true;
    int registrations = 0;
    // Mutable so the const CurrentHandler can mark the query.
    mutable bool queried = false;

    bool PromptEnabled() const override { return prompt; }
    void SetPromptEnabled(bool on) override { prompt = on; }
    std::optional<QString> CurrentHandler() const override
    {
        queried = true;
        return handler;
    }
    bool IsThisProgram(const QString& h) const override { return h.contains("kivmail", Qt::CaseInsensitive); }
    bool RegisterDefaultMailer(QString* error) override
    {
        ++registrations;
        // error is written only on failure.
        if (!registerWorks)
            *error = "no rights";
        return registerWorks;
    }
};

}  // namespace kiv::test
