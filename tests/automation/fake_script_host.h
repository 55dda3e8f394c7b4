#pragma once

// A script host for tests: it records every call in order and answers from replies queued
// before the run.

#include "automation/script_host.h"
#include "mime/message.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace kiv::test {

class FakeScriptHost : public ScriptHost {
public:
    // One line per call, "Name: detail", in the order the run made them. Progress and
    // ProcessEvents are counted, not recorded, to keep the list readable.
    QStringList calls;
    int progressCalls = 0;
    int lastProgressLine = 0;
    int eventCalls = 0;

    // ProcessEvents answers true (stop) on the call with this number (1-based); 0: never.
    int abortOnEventCall = 0;
    // Runs inside ProcessEvents, as other work of the program would while a script runs.
    std::function<void()> duringEvents;
    // Input box answers, oldest first; an empty queue (or a nullopt reply) cancels.
    std::deque<std::optional<QString>> inputReplies;
    QString clipboard;

    // What the run handed over, for checks.
    QStringList messageBoxes;
    QStringList logLines;
    std::vector<TmsMessage> printed;
    std::vector<TmsMessage> edited;
    QString encryptionPassword;

    bool ProcessEvents() override
    {
        ++eventCalls;
        if (duringEvents)
            duringEvents();
        return abortOnEventCall != 0 && eventCalls >= abortOnEventCall;
    }
    void Progress(int line, int total) override
    {
        ++progressCalls;
        lastProgressLine = line;
        (void)total;
    }
    void ShowStatus(const QString& text) override { calls.append(QStringLiteral("ShowStatus: ") + text); }
    void MessageBox(const QString& text, bool error) override
    {
        messageBoxes.append(text);
        calls.append(QStringLiteral("MessageBox: ") + (error ? QStringLiteral("error ") : QString()) + text);
    }
    std::optional<QString> InputBox(const QString& prompt, const QStringList& entries, const QString& text,
                                    int selected) override
    {
        calls.append(QStringLiteral("InputBox: ") + prompt + u'|' + entries.join(u',') + u'|' + text + u'|'
                     + QString::number(selected));
        if (inputReplies.empty())
            return std::nullopt;
        const bool answered = inputReplies.front().has_value();
        const QString reply = inputReplies.front().value_or(QString());
        inputReplies.pop_front();
        if (!answered)
            return std::nullopt;
        return reply;
    }
    void CopyToClipboard(const QString& text) override
    {
        clipboard = text;
        calls.append(QStringLiteral("CopyToClipboard: ") + text);
    }
    QString ClipboardText() override
    {
        calls.append(QStringLiteral("ClipboardText"));
        return clipboard;
    }
    void Open(const QString& program, const QStringList& arguments, const QString& folder) override
    {
        calls.append(QStringLiteral("Open: ") + program + u'|' + arguments.join(u'|') + QStringLiteral("|in ") + folder);
    }
    void RunAndWait(const QString& program, const QStringList& arguments, const QString& folder) override
    {
        calls.append(QStringLiteral("RunAndWait: ") + program + u'|' + arguments.join(u'|') + QStringLiteral("|in ")
                     + folder);
    }
    void Beep() override { calls.append(QStringLiteral("Beep")); }
    void PlaySound(const QString& path) override { calls.append(QStringLiteral("PlaySound: ") + path); }
    void RefreshMailboxes() override { calls.append(QStringLiteral("RefreshMailboxes")); }
    void PrintMessage(const TmsMessage& message) override
    {
        printed.push_back(message);
        calls.append(QStringLiteral("PrintMessage"));
    }
    void EditMessage(const TmsMessage& message) override
    {
        edited.push_back(message);
        calls.append(QStringLiteral("EditMessage"));
    }
    void SetEncryptionPassword(const QString& password) override
    {
        encryptionPassword = password;
        calls.append(QStringLiteral("SetEncryptionPassword"));  // never the password itself
    }
    void Log(int level, const QString& html) override
    {
        logLines.append(html);
        calls.append(QStringLiteral("Log: ") + QString::number(level) + u' ' + html);
    }
    void DialUp() override { calls.append(QStringLiteral("DialUp")); }
    void HangUp() override { calls.append(QStringLiteral("HangUp")); }
};

}  // namespace kiv::test
