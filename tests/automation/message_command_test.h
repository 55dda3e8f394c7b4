#pragma once

// A run for the message and account commands: a data root of its own, the recording host,
// and each command called by its word from the table.

#include "automation/message_commands.h"
#include "fake_script_host.h"
#include "store/mail_store.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace kiv::test {

class MessageCommandTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    FakeScriptHost host;
    ScriptEnvironment environment;
    std::unique_ptr<ScriptRun> run;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"mail", "attach", "sig", "scripts"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(folder)));
        environment.mailFolder = Path("mail/");
        environment.attachFolder = Path("attach/");
        environment.sigFolder = Path("sig/");
        environment.scriptFolder = Path("scripts/");
        environment.appFolder = Path("");
        environment.settingsFile = Path("kivmail.ini");
        environment.accountsFile = Path("accounts.ini");
        environment.smtpOnWorker = false;
        Restart();
    }

    // A new run on the same files.
    void Restart()
    {
        run = std::make_unique<ScriptRun>(host, environment);
        run->currentAccount = QStringLiteral("Main");
    }

    QString Path(const QString& relative) const { return root.path() + u'/' + relative; }

    // A store of the mail folder, as the program keeps one.
    std::unique_ptr<MailStore> MakeStore() const
    {
        StoreSettings settings;
        settings.mailFolder = environment.mailFolder;
        return std::make_unique<MailStore>(settings);
    }

    static ScriptCommandRun Command(const QString& word)
    {
        for (const ScriptCommand& command : MessageCommands())
            if (word == QLatin1String(command.word))
                return command.run;
        ADD_FAILURE() << "no command " << qPrintable(word);
        return [](ScriptRun&, const ScriptParams&) {};
    }

    void Do(const QString& word, const QStringList& params) { Command(word)(*run, params); }

    // The text of the syntax error the command raises; empty when it raises none.
    QString SyntaxText(const QString& word, const QStringList& params)
    {
        try {
            Do(word, params);
        } catch (const ScriptSyntaxError& error) {
            return error.text();
        }
        return {};
    }

    QString Var(const QString& name) const { return run->VarValue(name); }
    QString ErrorCode() const { return run->HasVar(QStringLiteral("#ErrorResult")) ? Var(QStringLiteral("#ErrorResult")) : QString(); }

    void Write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray Read(const QString& relative) const
    {
        QFile file(Path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

}  // namespace kiv::test
