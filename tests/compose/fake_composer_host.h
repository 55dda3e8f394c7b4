/*
 * A ComposerHost test double. The test sets settings, accounts and outcome before it opens a
 * composer, and each call the composer makes is appended to a public list or counter for the test
 * to inspect. Store and SendNow both return the same outcome. SendNow also keeps the finished
 * callback in finishSend, so the test decides when and how a send ends.
 */
#pragma once

#include "compose/gui/composer_host.h"

#include <QList>

namespace kiv::test {

// Records what a composer asks of the program; the answers are set by the test.
class FakeComposerHost : public ComposerHost {
public:
    ComposerSettings settings;
    QList<Account> accounts;
    // Success with no notice or message; both Store and SendNow return it until a test changes it.
    ComposeOutcome outcome{true, {}, {}, {}};

    QList<std::pair<ComposeFields, StoreKind>> stored;
    QList<ComposeFields> sent;
    // Set only by SendNow; calling it before any send throws std::bad_function_call.
    std::function<void(bool failed)> finishSend;
    QList<bool> sendEnds;
    QStringList statusTexts;
    QList<SpellGateSettings> spellSaved;
    int templateChanges = 0;

    ComposerSettings Settings() const override { return settings; }
    QStringList AccountNames() const override
    {
        QStringList names;
        for (const Account& account : accounts)
            names << account.name;
        return names;
    }
    std::optional<Account> FindAccount(const QString& name) const override
    {
        for (const Account& account : accounts) {
            if (account.name.compare(name, Qt::CaseInsensitive) == 0)
                return account;
        }
        return std::nullopt;
    }
    NicknameSeam Nicknames() const override { return {}; }
    PlaceholderContext Placeholders() const override
    {
        PlaceholderContext context;
        // The lookup captures this host, so the returned context must not outlive it.
        context.accounts = [this](const QString& name) { return FindAccount(name); };
        return context;
    }
    ComposeOutcome Store(const ComposeFields& fields, StoreKind kind) override
    {
        stored.append({fields, kind});
        return outcome;
    }
    ComposeOutcome SendNow(const ComposeFields& fields, QObject*, std::function<void(bool)> finished) override
    {
        sent.append(fields);
        finishSend = std::move(finished);
        return outcome;
    }
    void SendEnded(bool failed) override { sendEnds.append(failed); }
    void SetStatusText(const QString& text) override { statusTexts.append(text); }
    void SaveSpellSettings(const SpellGateSettings& s) override { spellSaved.append(s); }
    void TemplatesChanged() override { ++templateChanges; }
    void OpenFolder(const QString&) override {}
};

}  // namespace kiv::test
