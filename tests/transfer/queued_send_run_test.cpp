/*
 * Runs QueuedSendRun against fake SMTP peers and checks what reaches each server, what ends in
 * Sent and Out, and what the log, window and task rows show. The SendTest base supplies accounts,
 * queueing, hooks, the store and the fake window and rows. RunQueue drives a whole run, while
 * MakeRun with Start lets a test watch the start and the ended signal itself.
 */
#include "send_test_support.h"

#include "fake_peer.h"
#include "test_support.h"

#include <QDir>
#include <QThread>

namespace kiv {
namespace {

using test::FakeConnection;
using test::FakePeer;
using test::QueuedMessage;
using test::ServeSmtp;

class QueuedSendRunTest : public test::SendTest {
protected:
    // Counts how often the text occurs in the run log, for checks such as one login per server.
    int Count(const QString& text) const { return static_cast<int>(LogText().count(text)); }

    // A fake server for the account "Main"; what it accepts goes to `received`.
    std::unique_ptr<FakePeer> ServeMain()
    {
        // Each connection to this peer is served by ServeSmtp, which adds the messages it accepts
        // to received.
        auto peer = std::make_unique<FakePeer>([this](FakeConnection& c) { ServeSmtp(c, &received); });
        AddAccount("Main", peer->HostAndPort(), "sender@example.test");
        return peer;
    }

    QList<QByteArray> received;
};

// Fields in order: subject, recipient, account, SMTP server named by the message, an unused field,
// and the body.
QueuedMessage Plain(const QString& subject, const QString& account, const QString& smtp = {})
{
    return {subject, QStringLiteral("reader@example.test"), account, smtp, {}, "Hello.\r\n"};
}

QStringList Subjects(const QList<QByteArray>& messages)
{
    QStringList subjects;
    for (const QByteArray& m : messages) {
        const qsizetype at = m.indexOf("Subject: ");
        subjects << QString::fromUtf8(m.mid(at + 9, m.indexOf("\r\n", at) - at - 9));
    }
    return subjects;
}

TEST_F(QueuedSendRunTest, MessagesForOneServerShareOneLoginAndLeaveOutForSent)
{
    const std::unique_ptr<FakePeer> peer = ServeMain();
    for (const char* subject : {"one", "two", "three"})
        Queue(Plain(subject, "Main"));
    RunQueue();
    EXPECT_EQ(peer->Finish(), QString());
    EXPECT_EQ(Subjects(received), (QStringList{"one", "two", "three"}));
    // Three messages for one server need a single login and a single logoff.
    EXPECT_EQ(Count("<li>Logging into "), 1);
    EXPECT_EQ(Count("<li>Logging off..."), 1);
    EXPECT_TRUE(LogText().contains("<li>3 messages sent\n</ul><br>")) << qPrintable(LogText());
    EXPECT_EQ(Subjects(Messages("Sent")), (QStringList{"one", "two", "three"}));
    EXPECT_TRUE(Messages("Out").isEmpty());
    // The window looks busy while the run goes on and returns to normal when it ends.
    EXPECT_EQ(window.busyLooks, (QList<bool>{true, false}));
    EXPECT_EQ(rows.captions, QStringList{"Sending queued messages"});
    EXPECT_FALSE(rows.IsRunning(0));
}

// Messages for two servers, queued in turns, go out in two sessions, one login each,
// in the order each server first appears.
TEST_F(QueuedSendRunTest, EachServerAndAccountGetsItsOwnSingleLogin)
{
    QList<QByteArray> first, second;
    FakePeer a([&](FakeConnection& c) { ServeSmtp(c, &first); });
    FakePeer b([&](FakeConnection& c) { ServeSmtp(c, &second); });
    AddAccount("A", a.HostAndPort(), "a@example.test");
    AddAccount("B", b.HostAndPort(), "b@example.test");
    // Queued in turns, yet each server gets one session, so Sent holds a1, a2, b1, b2 in the order
    // they went out.
    Queue(Plain("a1", "A"));
    Queue(Plain("b1", "B"));
    Queue(Plain("a2", "A"));
    Queue(Plain("b2", "B"));
    RunQueue();
    EXPECT_EQ(a.Finish(), QString());
    EXPECT_EQ(b.Finish(), QString());
    EXPECT_EQ(Subjects(first), (QStringList{"a1", "a2"}));
    EXPECT_EQ(Subjects(second), (QStringList{"b1", "b2"}));
    EXPECT_EQ(Count("<li>Logging into "), 2);
    EXPECT_EQ(Subjects(Messages("Sent")), (QStringList{"a1", "a2", "b1", "b2"}));
    for (const QByteArray& filed : Messages("Sent")) {
        const bool fromA = filed.contains("Subject: a");
        // The filed copy's X-SMTP and X-Account name the server and account actually used.
        EXPECT_TRUE(filed.contains("X-SMTP: " + (fromA ? a : b).HostAndPort().toUtf8() + "\r\n"));
        EXPECT_TRUE(filed.contains(fromA ? "X-Account: A\r\n" : "X-Account: B\r\n"));
    }
}

TEST_F(QueuedSendRunTest, AServerNamedInTheMessageButNotByItsAccountIsNotUsed)
{
    const std::unique_ptr<FakePeer> own = ServeMain();
    // Nothing listens on this port, so a message sent there could not go out; it goes through its
    // account's server, and the log says so.
    const QString elsewhere = QStringLiteral("127.0.0.1:%1").arg(test::UnusedPort());
    Queue(Plain("redirected", "Main", elsewhere));
    RunQueue();
    EXPECT_EQ(own->Finish(), QString());
    EXPECT_EQ(Subjects(received), QStringList{"redirected"});
    EXPECT_TRUE(LogText().contains("<li>The message asks for the SMTP server " + elsewhere +
                                   ", which is not the server of its account; it is sent through " + own->HostAndPort() + "."))
        << qPrintable(LogText());
    EXPECT_TRUE(Messages("Sent").value(0).contains("X-SMTP: " + own->HostAndPort().toUtf8() + "\r\n"));
}

TEST_F(QueuedSendRunTest, AFailedLoginLeavesThatServersMessagesInOutAndTriesItOnce)
{
    FakePeer good([&](FakeConnection& c) { ServeSmtp(c, &received); });
    // "Down" points at an unused port: the connection is tried once for both of its messages,
    // which stay in Out in their order.
    AddAccount("Down", QStringLiteral("127.0.0.1:%1").arg(test::UnusedPort()), "d@example.test");
    AddAccount("Up", good.HostAndPort(), "u@example.test");
    Queue(Plain("down1", "Down"));
    Queue(Plain("up", "Up"));
    Queue(Plain("down2", "Down"));
    RunQueue();
    EXPECT_EQ(good.Finish(), QString());
    EXPECT_EQ(Count("<li>Could not connect to 127.0.0.1:"), 1);
    EXPECT_EQ(Subjects(Messages("Out")), (QStringList{"down1", "down2"}));
    EXPECT_EQ(Subjects(Messages("Sent")), QStringList{"up"});
    EXPECT_TRUE(LogText().contains("<li>1 message sent\n")) << qPrintable(LogText());
    EXPECT_TRUE(window.logPageShown);
    // An error shows the log page and leaves this text in the status bar.
    EXPECT_EQ(window.statusTexts.last(), QStringLiteral("Error occurred, check the error log."));
}

// The message went out, but neither Sent nor In can take the copy: it stays in Out rather
// than being lost.
TEST_F(QueuedSendRunTest, ASentMessageThatCannotBeFiledStaysInOut)
{
    const std::unique_ptr<FakePeer> peer = ServeMain();
    Queue(Plain("kept", "Main"));
    // Folders at the paths of sent.mbx and in.mbx keep both mailboxes from taking the copy.
    ASSERT_TRUE(QDir(folder.path()).mkpath("sent.mbx"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("in.mbx"));
    RunQueue();
    EXPECT_EQ(peer->Finish(), QString());
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(Subjects(Messages("Out")), QStringList{"kept"});
    EXPECT_TRUE(LogText().contains("<li>The message \"kept\" was sent, but could not be filed in Sent:")) << qPrintable(LogText());
    EXPECT_TRUE(LogText().contains("<li>Message left in Out box."));
}

TEST_F(QueuedSendRunTest, AMessageDeletedByTheAssistantsIsSentButNotFiled)
{
    const std::unique_ptr<FakePeer> peer = ServeMain();
    Queue(Plain("filed", "Main"));
    Queue(Plain("dropped", "Main"));
    // The filter marks "dropped" deleted: it is still sent, but not filed, and it still leaves
    // Out.
    hooks.filterMessage = [](TmsMessage& message, const QString&) {
        if (message.Subject == QStringLiteral("dropped"))
            ReplaceHeader(message, QStringLiteral("Status"), QStringLiteral("RD"));
        return true;
    };
    RunQueue();
    EXPECT_EQ(peer->Finish(), QString());
    EXPECT_EQ(Subjects(received), (QStringList{"filed", "dropped"}));
    EXPECT_EQ(Subjects(Messages("Sent")), QStringList{"filed"});
    EXPECT_TRUE(Messages("Out").isEmpty());
}

TEST_F(QueuedSendRunTest, AnEmptyOrMissingOutIsReportedUnlessTheRunIsAutomatic)
{
    struct Case {
        const char* name;
        bool createOut;
        bool automatic;
        bool started;
        QStringList hints;
        QString logLine;
    };
    // With no file, Start returns false and shows hint e61 unless automatic; an empty file lets
    // the run start and log a line (e63 or the automatic one) without adding a task row.
    const Case cases[] = {
        {"no file", false, false, false, {"Out mailbox is empty -\nnothing to send (e61)"}, {}},
        {"no file, automatic", false, true, false, {}, {}},
        {"empty", true, false, true, {"Out mailbox is empty -\nnothing to send (e63)"}, "<li>Out mailbox is empty - nothing to send (e63)"},
        {"empty, automatic", true, true, true, {}, "<li>Out mailbox is empty, no messages sent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path("out.mbx"));
        if (c.createOut)
            test::WriteFile(Path("out.mbx"), {});
        window.hints.clear();
        rows.log.clear();
        const std::unique_ptr<QueuedSendRun> run = MakeRun();
        EXPECT_EQ(run->Start(c.automatic), c.started);
        EXPECT_EQ(window.hints, c.hints);
        if (c.started) {
            ASSERT_TRUE(test::WaitForSignal(run.get(), &QueuedSendRun::ended, 5000));
            EXPECT_TRUE(LogText().contains(c.logLine + "\n<li>No messages sent\n</ul><br>")) << qPrintable(LogText());
            EXPECT_TRUE(rows.captions.isEmpty());
        }
    }
}

TEST_F(QueuedSendRunTest, AMessageWithoutAnyServerStaysInOut)
{
    Queue(Plain("nowhere", "Unknown"));
    RunQueue();
    EXPECT_EQ(window.hints, QStringList{"SMTP server not entered -\npress F7 to enter it (e64)"});
    EXPECT_TRUE(LogText().contains("<li>SMTP server not entered - press F7 to enter it (e64)"));
    EXPECT_EQ(Subjects(Messages("Out")), QStringList{"nowhere"});
}

TEST_F(QueuedSendRunTest, StoppingTheRowSendsNothingMoreAndKeepsTheRestInOut)
{
    AddAccount("Main", QStringLiteral("127.0.0.1:%1").arg(test::UnusedPort()), "sender@example.test");
    Queue(Plain("one", "Main"));
    Queue(Plain("two", "Main"));
    // The rows stop the task at its first status update, before any login.
    rows.stopOnFirstUpdate = true;
    RunQueue();
    EXPECT_FALSE(LogText().contains("Logging into")) << qPrintable(LogText());
    EXPECT_EQ(Subjects(Messages("Out")), (QStringList{"one", "two"}));
    EXPECT_TRUE(LogText().contains("<li>Operation cancelled.")) << qPrintable(LogText());
}

// The user deletes an earlier message of Out and compresses it while the run goes on: the
// run still removes exactly the messages it sent.
TEST_F(QueuedSendRunTest, OutChangingDuringTheRunKeepsTheMessagesNotSent)
{
    const std::unique_ptr<FakePeer> peer = ServeMain();
    Queue(Plain("deleted by the user", "Main"));
    Queue(Plain("one", "Main"));
    Queue(Plain("two", "Main"));
    // While "one" is prepared, a new message is queued and message 1, already sent, is compressed
    // away, so the places in Out shift under the run.
    hooks.filterMessage = [this](TmsMessage& message, const QString&) {
        if (message.Subject == QStringLiteral("one")) {
            Queue(Plain("queued meanwhile", "Main"));
            store.CompressMailboxNamed(QStringLiteral("Out"), {1});
        }
        return true;
    };
    // Out is kept open in the store, so the run must reload it after removing what it sent.
    ASSERT_TRUE(store.Open(QStringLiteral("Out")));
    RunQueue();
    EXPECT_EQ(peer->Finish(), QString());
    EXPECT_EQ(Subjects(received), (QStringList{"deleted by the user", "one", "two"}));
    EXPECT_EQ(Subjects(Messages("Out")), QStringList{"queued meanwhile"});
    ASSERT_EQ(store.entries().size(), 1u);  // the open Out was reloaded
    EXPECT_EQ(store.entries().front().subject(), QStringLiteral("queued meanwhile"));
}

// Messages marked deleted are dropped by the compression that starts a run; when it fails,
// nothing is sent, as they would go out too.
TEST_F(QueuedSendRunTest, NothingIsSentWhenOutCannotBeCompressedFirst)
{
    AddAccount("Main", QStringLiteral("127.0.0.1:%1").arg(test::UnusedPort()), "sender@example.test");
    Queue(Plain("marked deleted", "Main"));
    // out.d marks message 1 deleted, and a folder at out.tmp makes the compression that starts the
    // run fail.
    test::WriteFile(Path("out.d"), "1\r\n");
    ASSERT_TRUE(QDir(folder.path()).mkpath("out.tmp"));  // where the compressed file would go
    RunQueue();
    EXPECT_FALSE(LogText().contains("Logging into")) << qPrintable(LogText());
    EXPECT_TRUE(LogText().contains("<li><b>"));  // the compression's error
    EXPECT_TRUE(LogText().contains("<li>No messages sent\n</ul><br>"));
    EXPECT_EQ(Subjects(Messages("Out")), QStringList{"marked deleted"});
    EXPECT_TRUE(window.logPageShown);
}

// The program's way: the dialogue on a worker thread, every other step back on this one.
TEST_F(QueuedSendRunTest, TheDialogueRunsOnAWorkerAndTheStepsOnTheUiThread)
{
    const std::unique_ptr<FakePeer> peer = ServeMain();
    Queue(Plain("one", "Main"));
    Queue(Plain("two", "Main"));
    QList<QThread*> threads;
    hooks.filterMessage = [&](TmsMessage&, const QString&) {
        threads << QThread::currentThread();
        return true;
    };
    const std::unique_ptr<QueuedSendRun> run = MakeRun();
    // Thread mode runs the dialogue on a worker, so the run is still going when Start returns.
    run->SetDialogueMode(DialogueRunner::Mode::Thread);
    ASSERT_TRUE(run->Start(false));
    EXPECT_TRUE(run->running());
    ASSERT_TRUE(test::WaitForSignal(run.get(), &QueuedSendRun::ended));
    EXPECT_EQ(peer->Finish(), QString());
    // Every filter call happens on the test's own thread, one for each message.
    EXPECT_EQ(threads, (QList<QThread*>{QThread::currentThread(), QThread::currentThread()}));
    EXPECT_EQ(Subjects(Messages("Sent")), (QStringList{"one", "two"}));
    EXPECT_TRUE(Messages("Out").isEmpty());
}

}  // namespace
}  // namespace kiv
