/*
 * A scripted CheckHost for transfer tests: every override answers from a public member that the
 * test sets beforehand, and most of them also append what they were given to a list, so a test can
 * arrange the replies and then inspect the calls afterwards. ProcessMessage can first answer "wait
 * for a script" a set number of times before it records the subject and body and reports the
 * message stored.
 */
#pragma once

#include <QStringList>
#include <functional>

#include "mime/message.h"
#include "transfer/check_host.h"

namespace kiv::test {

// A check host that answers from its members and records what the run did.
class RecordingHost : public CheckHost {
public:
    std::optional<Account> ReadAccount() override { return account; }
    bool Unattended() override { return unattended; }
    std::optional<QString> AskPassword(const QString& title) override {
        askedTitles.append(title);
        return typedPassword;
    }
    // GetLos and WriteLos share los and losKeys, so lines written are what a later GetLos returns,
    // and losKeys holds the keys of both reads and writes in call order.
    QStringList GetLos(const QString& key) override {
        losKeys.append(key);
        return los;
    }
    void WriteLos(const QString& key, const QStringList& lines) override {
        losKeys.append(key);
        los = lines;
        losWritten = true;
    }
    // Returning running lets a test stop the run from the progress path; statuses keeps every
    // status text in order.
    bool UpdateProgress(const QString&, int, const QString& status) override {
        statuses.append(status);
        return running;
    }
    ProcessOutcome ProcessMessage(TmsMessage& message, const Account&) override {
        ProcessOutcome outcome;
        // While scriptRunningAnswers is above zero, the message is neither recorded nor stored;
        // with 2, the first two calls return waitForScript and only the third call appends to
        // processed.
        if (scriptRunningAnswers > 0) {
            --scriptRunningAnswers;
            if (whileScriptRuns) {
                whileScriptRuns();
            }
            outcome.waitForScript = true;
            return outcome;
        }
        processed.append(message.Subject);
        QString body;
        // A newline follows every line, so a body of {"a", "b"} is recorded as "a\nb\n".
        for (const QString& line : message.Body) {
            body += line + QLatin1Char('\n');
        }
        bodies.append(body);
        outcome.stored = true;
        outcome.storedFiles = storedFiles;
        return outcome;
    }
    void Finish(const QStringList& lines, bool errors, bool) override {
        log = lines;
        errorSeen = errors;
        finished = true;
    }

    std::optional<Account> account;
    bool unattended = false;
    std::optional<QString> typedPassword;
    QStringList askedTitles;
    QStringList los;
    QStringList losKeys;
    bool losWritten = false;
    QStringList statuses;
    bool running = true;
    QStringList processed;
    QStringList storedFiles;  // where ProcessMessage says it wrote the message
    int scriptRunningAnswers = 0;  // how many times ProcessMessage answers that a script runs
    std::function<void()> whileScriptRuns;  // called with each of those answers
    QStringList bodies;
    QStringList log;
    bool errorSeen = false;
    bool finished = false;
};

}  // namespace kiv::test
