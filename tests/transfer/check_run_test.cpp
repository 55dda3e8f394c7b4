#include <QTcpServer>
#include <gtest/gtest.h>

#include "fake_pop.h"
#include "recording_host.h"
#include "test_support.h"
#include "transfer/check_run.h"
#include "transfer/los_file.h"

namespace kiv {
namespace {

using test::FakeConnection;
using test::FakePeer;
using test::FakePopMailbox;
using test::RecordingHost;

Account TestAccount(const QString& server) {
    Account account;
    account.name = QStringLiteral("Work <1>");
    account.popServer = server;
    account.popUser = QStringLiteral("me");
    account.popPass = QStringLiteral("pw");
    account.popSecurity = Security::None;
    return account;
}

class CheckRunTest : public ::testing::Test {
protected:
    void SetUp() override { test::CoreApplication(); }

    // Runs one check against the mailbox; gives the commands the client sent.
    QStringList Run(const FakePopMailbox& box) {
        FakePeer peer([&box](FakeConnection& c) { test::ServePop(c, box); });
        Account account = host.account.value_or(TestAccount(QString()));
        account.popServer = peer.HostAndPort();
        host.account = account;
        settings.timeOutSeconds = 5;
        CheckRun(host, stop, settings).Execute();
        EXPECT_TRUE(host.finished);
        const QString failure = peer.Finish();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return peer.Lines();
    }
    QString Log() const { return host.log.join(QLatin1Char('\n')); }

    RecordingHost host;
    std::shared_ptr<CheckStop> stop = std::make_shared<CheckStop>();
    CheckRunSettings settings;
};

// LeaveMail with LeaveMailDays 3: a message is deleted once it is older than 3.5 days, by
// the date recorded when it was fetched, or by its own date when it is fetched now.
TEST_F(CheckRunTest, LeaveMailDaysBoundaries) {
    struct Case {
        bool leaveMail;
        int days;
        double hoursOld;  // < 0: no Date header
        bool recorded;
        bool fetched;
        bool deleted;
    };
    const Case cases[] = {
        {true, 3, 85, true, false, true},    // 3 days 13 hours
        {true, 3, 83, true, false, false},   // 3 days 11 hours
        {true, 3, -1, true, false, false},   // no date: never aged out
        {true, 3, 85, false, true, true},
        {true, 3, 83, false, true, false},
        {true, 0, 1000, true, false, false},
        {true, 0, 1000, false, true, false},
        {false, 3, 1, true, false, true},    // LeaveMail turned off: records are deleted unfetched
        {false, 0, 1, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leaveMail << " " << c.days << " " << c.hoursOld << " " << c.recorded);
        host = RecordingHost();
        Account account = TestAccount(QString());
        account.leaveMail = c.leaveMail;
        account.leaveMailDays = QString::number(c.days);
        host.account = account;
        const QByteArray date = c.hoursOld < 0 ? QByteArray() : test::DateHoursAgo(c.hoursOld);
        if (c.recorded) {
            host.los = {LosRecordLine({QStringLiteral("uid-1"), QStringLiteral("<m1@x>"), QString::fromLatin1(date)})};
        }
        FakePopMailbox box;
        box.messages = {test::SmallMessage("one", "<m1@x>", date)};
        const QStringList sent = Run(box);

        EXPECT_EQ(host.processed.size(), c.fetched ? 1 : 0);
        EXPECT_EQ(sent.contains(QStringLiteral("DELE 1")), c.deleted);
        EXPECT_FALSE(sent.join(' ').contains(QStringLiteral("TOP"))) << "the server's UIDL is enough";
        const bool kept = c.leaveMail && !c.deleted;
        EXPECT_EQ(FindLosRecord(host.los, QStringLiteral("uid-1")).has_value(), kept);
        EXPECT_TRUE(sent.contains(QStringLiteral("QUIT")));
        EXPECT_FALSE(host.errorSeen) << Log().toStdString();
    }
}

// Stored messages, their mailbox file and then their attachment files, are flushed to the
// device before the server deletes them: one message at a time, or a batch of all three
// with one flush of each file, deleted after the last download. When a flush fails, the
// messages it covers stay on the server, get no leave-mail record, and the run reports why;
// the messages around them go on as usual.
TEST_F(CheckRunTest, OnlyFlushedMessagesLeaveTheServer) {
    struct Case {
        bool leaveMail;
        int batch;         // messages flushed together
        int failingFlush;  // counted from 1 over the run; 0: none fails
    };
    // One at a time, message 2's flushes are the third (its mailbox file) and the fourth (its
    // attachment); in a batch of three, the first and second cover all three messages.
    const Case cases[] = {{false, 1, 0}, {false, 1, 3}, {false, 1, 4}, {true, 1, 0}, {true, 1, 3},
                          {true, 1, 4},  {false, 3, 0}, {false, 3, 1}, {true, 3, 2}};
    const QString mailbox = QStringLiteral("/mail/Work.mbx");
    const QString attachment = QStringLiteral("/attach/a.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leaveMail << " " << c.batch << " " << c.failingFlush);
        host = RecordingHost();
        host.storedFiles = {mailbox, attachment};
        Account account = TestAccount(QString());
        account.leaveMail = c.leaveMail;
        host.account = account;
        QStringList flushed;
        settings.flushEveryMessages = c.batch;
        settings.flush = [&](const QString& path, QString* error) {
            flushed.append(path);
            const bool fails = static_cast<int>(flushed.size()) == c.failingFlush;
            *error = fails ? QStringLiteral("Cannot flush <disk>: I/O error") : QString();
            return !fails;
        };
        FakePopMailbox box;
        for (const char* id : {"<m1@x>", "<m2@x>", "<m3@x>"}) {
            box.messages.append(test::SmallMessage("m", id, test::DateHoursAgo(1)));
        }
        const QStringList sent = Run(box);

        const bool fails = c.failingFlush != 0;
        QStringList expected;
        for (int flushes = 0; flushes < 3 / c.batch; ++flushes) {
            expected << mailbox << attachment;
        }
        if (c.failingFlush % 2 == 1) {
            expected.removeAt(c.failingFlush);  // a failed flush ends its batch's flushes
        }
        EXPECT_EQ(flushed, expected);
        const int firstLost = c.batch == 1 ? 2 : 1;
        for (int number = 1; number <= 3; ++number) {
            const bool saved = !fails || (c.batch == 1 && number != 2);
            EXPECT_EQ(sent.contains(QStringLiteral("DELE %1").arg(number)), saved && !c.leaveMail) << number;
            EXPECT_EQ(FindLosRecord(host.los, QStringLiteral("uid-%1").arg(number)).has_value(), saved && c.leaveMail)
                << number;
        }
        if (c.batch == 3 && !fails && !c.leaveMail) {
            EXPECT_GT(sent.indexOf(QStringLiteral("DELE 1")), sent.indexOf(QStringLiteral("RETR 3")));
        }
        EXPECT_EQ(host.errorSeen, fails);
        EXPECT_EQ(Log().contains(QStringLiteral("<li><b>Cannot flush &lt;disk&gt;: I/O error</b><br>\n"
                                                "<li>Could not save message %1 to")
                                     .arg(firstLost)),
                  fails)
            << Log().toStdString();
        EXPECT_EQ(Log().contains(QStringLiteral("<li>Message 2 left on server.")), fails);
    }
}

// SkipBigSize 1 (1024 octets): a message of exactly that size is fetched, one octet more is
// left untouched without a word in the log.
TEST_F(CheckRunTest, SkipBigBoundary) {
    for (const qsizetype size : {1024, 1025}) {
        host = RecordingHost();
        Account account = TestAccount(QString());
        account.skipBig = true;
        account.skipBigSize = QStringLiteral("1");
        host.account = account;
        QByteArray message = test::SmallMessage("big", "<b@x>", test::DateHoursAgo(1));
        message.insert(message.size() - 2, QByteArray(size - message.size(), 'x'));
        ASSERT_EQ(message.size(), size);
        FakePopMailbox box;
        box.messages = {message};
        const QStringList sent = Run(box);
        const bool fetched = size == 1024;
        EXPECT_EQ(host.processed.size(), fetched ? 1 : 0) << size;
        EXPECT_EQ(sent.contains(QStringLiteral("RETR 1")), fetched) << size;
        EXPECT_EQ(sent.contains(QStringLiteral("DELE 1")), fetched) << size;
        EXPECT_FALSE(Log().contains(QStringLiteral("message 1"))) << Log().toStdString();
        EXPECT_TRUE(Log().contains(fetched ? QStringLiteral("<li>1 message downloaded, no messages left on server;<br>")
                                           : QStringLiteral("<li>No messages downloaded, 1 message left on server;<br>")))
            << Log().toStdString();
    }
}

// Include and exclude lists read the headers (TOP) and test each address for containment in
// the list's text; a message they turn away is neither fetched nor deleted.
TEST_F(CheckRunTest, IncludeAndExcludeLists) {
    struct Case {
        const char* filter;
        const char* include;
        const char* exclude;
        const char* to;
        bool fetched;
    };
    const Case cases[] = {
        {"i", "Bob@Example.test, ann@example.test", "", "bob@example.test", true},
        {"i", "bob@example.test", "", "carol@example.test", false},
        {"i", "bob@example.test", "", "ob@example.test", true},  // a part of a listed address
        {"", "bob@example.test", "", "carol@example.test", true},  // the list is off
        {"e", "", "carol@example.test", "Carol <carol@example.test>", false},
        {"e", "", "carol@example.test", "bob@example.test", true},
        {"ie", "bob@example.test", "bob@example.test", "bob@example.test", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        host = RecordingHost();
        Account account = TestAccount(QString());
        account.filterDownload = QString::fromLatin1(c.filter);
        account.includeDownload = QString::fromLatin1(c.include);
        account.excludeDownload = QString::fromLatin1(c.exclude);
        host.account = account;
        FakePopMailbox box;
        box.messages = {test::SmallMessage("listed", "<l@x>", test::DateHoursAgo(1))
                            .replace("To: bob@example.test", QByteArray("To: ") + c.to)};
        const QStringList sent = Run(box);
        EXPECT_EQ(host.processed.size(), c.fetched ? 1 : 0);
        EXPECT_EQ(sent.contains(QStringLiteral("DELE 1")), c.fetched);
        EXPECT_EQ(sent.contains(QStringLiteral("TOP 1 1")), QByteArray(c.filter) != "");
    }
}

// Without UIDL the identity is made from the header block, so a message with neither
// Message-ID nor Date is still recorded under an id and not fetched again.
TEST_F(CheckRunTest, EveryRecordHasAnId) {
    struct Case {
        bool uidl;
        QByteArray messageId;
        QByteArray date;
        const char* idPrefix;
    };
    const Case cases[] = {
        {true, "<m@x>", "Mon, 7 Dec 2026 10:00:00 +0000", "uid-1"},
        {false, "<m@x>", "Mon, 7 Dec 2026 10:00:00 +0000", "hdr-"},
        {false, {}, {}, "hdr-"},
    };
    for (const Case& c : cases) {
        host = RecordingHost();
        Account account = TestAccount(QString());
        account.leaveMail = true;
        host.account = account;
        FakePopMailbox box;
        box.uidl = c.uidl;
        box.messages = {test::SmallMessage("kept", c.messageId, c.date)};
        Run(box);
        ASSERT_EQ(host.processed.size(), 1);
        QStringList records;
        for (const QString& line : host.los) {
            if (const std::optional<LosRecord> record = ParseLosRecord(line)) {
                records.append(record->id);
                EXPECT_FALSE(line.startsWith(QLatin1Char(','))) << line.toStdString();
            }
        }
        ASSERT_EQ(records.size(), 1);
        EXPECT_TRUE(records[0].startsWith(QLatin1String(c.idPrefix))) << records[0].toStdString();

        host.processed.clear();
        const QStringList sent = Run(box);
        EXPECT_TRUE(host.processed.isEmpty()) << "fetched again";
        EXPECT_FALSE(sent.contains(QStringLiteral("RETR 1")));
    }
}

// A stop while the message arrives: nothing is stored, deleted or recorded, and no further
// command is sent.
TEST_F(CheckRunTest, StopDuringRetrStoresAndDeletesNothing) {
    Account account = TestAccount(QString());
    account.leaveMail = true;
    host.account = account;
    FakePopMailbox box;
    box.messages = {test::SmallMessage("one", "<1@x>", test::DateHoursAgo(1)),
                    test::SmallMessage("two", "<2@x>", test::DateHoursAgo(1))};
    box.retr = [this](FakeConnection& c, int) {
        c.Send("+OK\r\nSubject: half\r\n");
        stop->Stop();
        c.WaitForClose();
        return false;
    };
    const QStringList sent = Run(box);
    EXPECT_TRUE(host.processed.isEmpty());
    EXPECT_EQ(sent.filter(QStringLiteral("DELE")), QStringList());
    EXPECT_FALSE(sent.contains(QStringLiteral("QUIT")));
    EXPECT_FALSE(sent.contains(QStringLiteral("RETR 2")));
    EXPECT_FALSE(FindLosRecord(host.los, QStringLiteral("uid-1")).has_value());
    EXPECT_TRUE(Log().contains(QStringLiteral("<li>Operation cancelled.<br>")));
    EXPECT_FALSE(Log().contains(QStringLiteral("Encountered error")));
    EXPECT_FALSE(host.errorSeen);
}

// A stop that comes before the connection is made (even before the worker started) is
// not lost: no connection, no dialogue.
TEST_F(CheckRunTest, StopBeforeConnectingStartsNoDialogue) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    Account account = TestAccount(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
    host.account = account;
    stop->Stop();
    CheckRun(host, stop, {}).Execute();
    EXPECT_FALSE(server.waitForNewConnection(300));
    EXPECT_TRUE(host.finished);
    EXPECT_TRUE(Log().contains(QStringLiteral("<li>Operation cancelled.<br>")));
    EXPECT_FALSE(host.errorSeen);
}

// While a script runs on the UI thread a message waits and is then handed over once; a stop
// while it waits leaves it on the server.
TEST_F(CheckRunTest, AMessageWaitsForARunningScript) {
    for (const bool stopWhileWaiting : {false, true}) {
        SCOPED_TRACE(stopWhileWaiting);
        host = RecordingHost();
        stop = std::make_shared<CheckStop>();
        host.scriptRunningAnswers = stopWhileWaiting ? 1000 : 3;
        if (stopWhileWaiting)
            host.whileScriptRuns = [this] { host.running = false; };  // the task row's Stop
        FakePopMailbox box;
        box.messages = {test::SmallMessage("one", "<1@x>", test::DateHoursAgo(1))};
        const QStringList sent = Run(box);
        EXPECT_TRUE(host.statuses.contains(QStringLiteral("Waiting for a script to end...")));
        EXPECT_EQ(host.processed, stopWhileWaiting ? QStringList() : QStringList{QStringLiteral("one")});
        EXPECT_EQ(sent.contains(QStringLiteral("DELE 1")), !stopWhileWaiting);
    }
}

// A message that breaks off is stored with the warning, but never deleted or recorded.
TEST_F(CheckRunTest, ABrokenDownloadIsKeptOnTheServer) {
    Account account = TestAccount(QString());
    account.leaveMail = true;
    host.account = account;
    FakePopMailbox box;
    box.messages = {test::SmallMessage("one", "<1@x>", test::DateHoursAgo(1))};
    box.retr = [](FakeConnection& c, int) {
        c.Send("+OK\r\nSubject: broken\r\n\r\nfirst half\r\n");
        return false;  // the connection closes without the final line
    };
    const QStringList sent = Run(box);
    ASSERT_EQ(host.processed, QStringList{QStringLiteral("broken")});
    EXPECT_TRUE(host.bodies[0].contains(QStringLiteral("first half")));
    EXPECT_TRUE(host.bodies[0].contains(QStringLiteral("Message has not been deleted from the server.")));
    EXPECT_EQ(sent.filter(QStringLiteral("DELE")), QStringList());
    EXPECT_FALSE(FindLosRecord(host.los, QStringLiteral("uid-1")).has_value());
    EXPECT_TRUE(Log().contains(QStringLiteral("<li>Encountered error while downloading message 1:")));
    EXPECT_TRUE(host.errorSeen);
}

// An account without a stored password asks; nobody answers in an unattended run, which
// fails with a log line instead. Neither talks to the server.
TEST_F(CheckRunTest, AMissingPassword) {
    struct Case {
        bool unattended;
        std::optional<QString> typed;
        bool errors;
        const char* logged;
    };
    const Case cases[] = {
        {true, std::nullopt, true, "nobody is there to type it in"},
        {false, std::nullopt, false, nullptr},
    };
    for (const Case& c : cases) {
        host = RecordingHost();
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        Account account = TestAccount(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
        account.popPass.clear();
        host.account = account;
        host.unattended = c.unattended;
        host.typedPassword = c.typed;
        CheckRun(host, stop, {}).Execute();
        EXPECT_FALSE(server.waitForNewConnection(200));
        EXPECT_EQ(host.errorSeen, c.errors);
        EXPECT_EQ(host.askedTitles.size(), c.unattended ? 0 : 1);
        EXPECT_FALSE(host.losWritten);
        if (c.logged) {
            EXPECT_TRUE(Log().contains(QString::fromLatin1(c.logged))) << Log().toStdString();
        } else {
            EXPECT_EQ(host.log, QStringList{QStringLiteral("</ul><br>")});
        }
    }
}

// Server replies and account names reach the log escaped.
TEST_F(CheckRunTest, AWrongPasswordIsLoggedEscaped) {
    FakePopMailbox box;
    box.password = "other";
    const QStringList sent = Run(box);
    EXPECT_TRUE(Log().contains(QStringLiteral("Checking mail for Work &lt;1&gt; (")));
    EXPECT_TRUE(Log().contains(QStringLiteral("<li><b>-ERR [AUTH] &lt;Authentication failed&gt;</b><br>"))) << Log().toStdString();
    EXPECT_TRUE(host.errorSeen);
    EXPECT_FALSE(sent.contains(QStringLiteral("STAT")));
}

}  // namespace
}  // namespace kiv
