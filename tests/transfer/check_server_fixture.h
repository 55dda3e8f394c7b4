#pragma once

#include "fake_task_rows.h"
#include "net/pop_client.h"
#include "net/server_env.h"
#include "server_mail.h"
#include "store/mail_store.h"
#include "test_support.h"
#include "transfer/check_runner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

namespace kiv::test {

// A plain message with its own Message-ID, as a sender would hand it over.
inline QByteArray PlainMessage(const QByteArray& subject) {
    return "From: Ann <ann@example.test>\r\nTo: bob@example.test\r\nSubject: " + subject +
           "\r\nMessage-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) +
           "@example.test>\r\nDate: Sun, 13 Dec 2026 12:00:00 +0000\r\n\r\nHello.\r\n";
}

// A mail store in a temporary folder and check runs of accounts of the test Dovecot into it.
class CheckServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CoreApplication();
        QDir().mkpath(dir.filePath(QStringLiteral("mail")));
        QDir().mkpath(dir.filePath(QStringLiteral("attach")));
        settings.losPath = dir.filePath(QStringLiteral("lmos.dat"));
        settings.attachments.folder = dir.filePath(QStringLiteral("attach"));
        settings.run.timeOutSeconds = 20;
        StoreSettings storeSettings;
        storeSettings.mailFolder = dir.filePath(QStringLiteral("mail"));
        store = std::make_unique<MailStore>(storeSettings);
    }

    // An account of user uN, over TLS on connect or STLS, trusting the test CA or the pinned
    // certificate; its mail goes to `mailbox`.
    Account AccountFor(const QString& mailbox, int user, Security security) const {
        Account account;
        account.name = mailbox;
        account.mailbox = mailbox;
        account.popUser = env.User(user);
        account.popPass = env.password;
        account.popSecurity = security;
        const int port = security == Security::Tls ? env.pop3sPort : env.pop3Port;
        account.popServer = QStringLiteral("%1:%2").arg(env.host).arg(port);
        if (security == Security::Tls) {
            account.caFile = env.caFile;
        } else {
            account.certPin = env.certSha256;
        }
        return account;
    }

    // Checks every account the way the task list starts them, and waits until all ended.
    void Check(const QList<Account>& accounts) {
        CheckRunner runner(*store, rows, [accounts](const QString& name) -> std::optional<Account> {
            for (const Account& a : accounts) {
                if (a.name == name) {
                    return a;
                }
            }
            return std::nullopt;
        }, settings);
        Prepare(runner);
        const int before = rows.finished;
        for (const Account& account : accounts) {
            runner.Start(account.name, rows.AddTask(QStringLiteral("Checking mail for ") + account.name), 0);
        }
        const QDeadlineTimer deadline(60000);
        while (rows.finished < before + accounts.size() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        ASSERT_EQ(rows.finished, before + accounts.size()) << rows.log.join('\n').toStdString();
    }

    // Joins the runner to the rest of the program the test stands for.
    virtual void Prepare(CheckRunner& runner) { (void)runner; }

    int OnServer(int user) const {
        TmsPOPClient pop;
        ConnectPop(pop, env, user);
        pop.Login();
        const int count = pop.MessageCount();
        pop.Quit();
        return count;
    }

    QByteArray Stored(const QString& mailbox) const {
        QFile file(dir.filePath(QStringLiteral("mail/") + mailbox + QStringLiteral(".mbx")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList Subjects(const QString& mailbox) {
        QStringList subjects;
        if (store->Open(mailbox, false)) {
            for (const IndexItem& item : store->entries()) {
                subjects.append(item.subject());
            }
        }
        store->Close();
        subjects.sort();  // the server's order of the messages is its own
        return subjects;
    }

    const ServerEnv& env = ServerEnv::Get();
    QTemporaryDir dir;
    std::unique_ptr<MailStore> store;
    FakeTaskRows rows;
    CheckRunnerSettings settings;
};

}  // namespace kiv::test
