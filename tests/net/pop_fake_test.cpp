/*
 * Drives TmsPOPClient against FakePeer scripts that play the server's side of a POP3 dialogue on
 * loopback. The tests cover replies split into pieces, silent servers, early closes, odd
 * greetings, STLS misuse and command injection. Each test builds a peer whose script answers with
 * Send or SendSlowly and checks each client command with Expect, then points the fixture's client
 * at it through Prepare. An empty string from peer.Finish() means every Expect in the script
 * matched, and Lines() shows which commands reached the server. ServeCapabilities and ServeLogin
 * supply the common opening, so a script can start at the command under test.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "error_text.h"
#include "fake_peer.h"
#include "net/errors.h"
#include "net/pop_client.h"

namespace kiv {
namespace {

using test::FakeConnection;
using test::FakePeer;

// Greeting and the answer to CAPA.
void ServeCapabilities(FakeConnection& c, const QByteArray& capabilities) {
    c.Send("+OK ready\r\n");
    c.Expect("CAPA");
    // The capability lines are sent as given and the lone dot closes the multi-line reply, so each
    // entry in `capabilities` must end with CR LF.
    c.Send("+OK\r\n" + capabilities + ".\r\n");
}

// Greeting, CAPA, USER, PASS and STAT of a server holding `messages` messages.
void ServeLogin(FakeConnection& c, int messages) {
    // Offering USER makes the client log in with USER and PASS, using the same credentials that
    // Prepare sets.
    ServeCapabilities(c, "USER\r\nUIDL\r\n");
    c.Expect("USER me");
    c.Send("+OK\r\n");
    c.Expect("PASS pw");
    c.Send("+OK logged in\r\n");
    c.Expect("STAT");
    // The client's MessageCount() comes from the first STAT number; no test here checks the
    // second.
    c.Send(QByteArray("+OK ") + QByteArray::number(messages) + " 1000\r\n");
}

class PopFakeTest : public ::testing::Test {
protected:
    // Called after the peer exists, because only then is its port known; the five-second time-out
    // bounds any test whose script stalls.
    void Prepare(FakePeer& peer) {
        client.SetHost(peer.HostAndPort());
        client.SetUserName(QStringLiteral("me"));
        client.SetPassword(QStringLiteral("pw"));
        client.SetTimeOut(5);
    }
    // Collects the retrieved message in memory so a test can compare it byte for byte.
    QByteArray Retrieve() {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        client.RetrieveMessage(out);
        return out.data();
    }
    TmsPOPClient client;
};

TEST_F(PopFakeTest, RepliesSplitAtEveryByteAreReadWholeAndUnstuffed) {
    // On the wire every body line starting with a dot carries one extra dot: "." becomes "..",
    // ".." becomes "..." and "...dots" becomes "....dots". The final "." line ends the reply and
    // must not reach the buffer.
    const QByteArray data = "Subject: x\r\n\r\n.\r\n..\r\n..\r\n...dots\r\nend\r\n";
    const QByteArray wire = "Subject: x\r\n\r\n..\r\n...\r\n...\r\n....dots\r\nend\r\n.\r\n";
    FakePeer peer([&](FakeConnection& c) {
        // Every reply goes out one byte per millisecond, so the client must join the pieces into
        // whole lines before it parses them.
        c.SendSlowly("+OK ready\r\n", 1);
        c.Expect("CAPA");
        c.SendSlowly("+OK\r\nUSER\r\n.\r\n", 1);
        c.Expect("USER me");
        c.SendSlowly("+OK\r\n", 1);
        c.Expect("PASS pw");
        c.SendSlowly("+OK\r\n", 1);
        c.Expect("STAT");
        c.SendSlowly("+OK 1 52\r\n", 1);
        c.Expect("RETR 1");
        c.SendSlowly("+OK 52 octets\r\n" + wire, 1);
        c.Expect("QUIT");
        c.SendSlowly("+OK bye\r\n", 1);
    });
    Prepare(peer);
    client.Login();
    EXPECT_EQ(client.MessageCount(), 1);
    EXPECT_EQ(Retrieve(), data);
    client.Quit();
    // This would also fail if the client had skipped or reordered a command, because the script's
    // Expect would then have thrown.
    EXPECT_EQ(peer.Finish(), QString());
}

TEST_F(PopFakeTest, ASilentServerTimesOutAfterAboutTheConfiguredTime) {
    FakePeer peer([](FakeConnection& c) {
        ServeLogin(c, 1);
        c.Expect("RETR 1");
        // A line is started but never finished, and the script then waits up to four seconds,
        // longer than the one-second time-out, so only the client's own time-out can end Retrieve.
        c.Send("+OK\r\npartial line");
        c.WaitForClose(4000);
    });
    Prepare(peer);
    client.SetTimeOut(1);
    client.Login();
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(Retrieve(), EmsTimedOutError);
    // The range 900 to 2500 ms accepts a one-second time-out plus scheduling slack; afterwards the
    // connection must also be closed.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LE(clock.elapsed(), 2500);
    EXPECT_FALSE(client.IsOpen());
}

TEST_F(PopFakeTest, ASlowServerDoesNotTimeOutWhileBytesKeepComing) {
    FakePeer peer([](FakeConnection& c) {
        ServeLogin(c, 1);
        c.Expect("RETR 1");
        // Twelve bytes come 300 ms apart, so the reply takes over 3 s in all, far beyond the
        // one-second time-out; only the gaps between bytes, each below it, may count.
        c.SendSlowly("+OK\r\nab\r\n.\r\n", 300);
    });
    Prepare(peer);
    client.SetTimeOut(1);
    client.Login();
    QList<int> percents;
    client.OnTransferProgress = [&](int percent, qint64, qint64) { percents << percent; };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Retrieve(), "ab\r\n");
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_FALSE(percents.isEmpty());
    // When count(-1) equals size, every report gave -1, not just some of them.
    EXPECT_EQ(percents.count(-1), percents.size()) << "a RETR reply without a size gives no percentage";
}

// The dialogue runs on a worker thread, as in the program; Stop comes from the test's thread.
TEST_F(PopFakeTest, CancelFromAnotherThreadEndsAStalledRetrieval) {
    FakePeer peer([](FakeConnection& c) {
        ServeLogin(c, 1);
        c.Expect("RETR 1");
        c.Send("+OK\r\nsome data\r\n");
        c.WaitForClose(5000);
    });
    Prepare(peer);
    client.SetTimeOut(60);
    // The worker writes `error` and `waited`, and the test reads them only after join, which
    // orders those writes before the reads.
    std::atomic<bool> retrieving{false};
    QString error;
    qint64 waited = 0;
    std::thread worker([&] {
        QElapsedTimer clock;
        error = test::ErrorText<EmsException>([&] {
            client.Login();
            client.OnTransferProgress = [&](int, qint64, qint64) { retrieving = true; };
            clock.start();
            Retrieve();
        });
        waited = clock.elapsed();
    });
    // This waits up to 5 s (500 steps of 10 ms) for the first progress report, then 300 ms more,
    // so the client is blocked in its read when Cancel arrives.
    for (int i = 0; i < 500 && !retrieving; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    client.Cancel();
    worker.join();
    EXPECT_EQ(error, QStringLiteral("Operation has been canceled"));
    // With a 60-second time-out, finishing in under 1.5 s shows that Cancel, not the time-out,
    // ended the read.
    EXPECT_LT(waited, 1500);
    EXPECT_FALSE(client.IsOpen());
}

TEST_F(PopFakeTest, AnEarlyCloseDuringRetrIsAnErrorNotAShortMessage) {
    FakePeer peer([](FakeConnection& c) {
        ServeLogin(c, 1);
        c.Expect("RETR 1");
        // The reply promises 100 octets but stops mid-line with no terminating dot. The script
        // then returns and the connection closes, so the partial text must not come back as a
        // complete message.
        c.Send("+OK 100 octets\r\nFrom: a\r\n\r\npart");
    });
    Prepare(peer);
    client.Login();
    EXPECT_THROW(Retrieve(), EmsError);
}

TEST_F(PopFakeTest, ANegativeReplyToRetrCarriesTheServerText) {
    FakePeer peer([](FakeConnection& c) {
        ServeLogin(c, 1);
        c.Expect("RETR 1");
        c.Send("-ERR message is gone\r\n");
    });
    Prepare(peer);
    client.Login();
    // The error text is the server's whole line, status word included.
    EXPECT_EQ(test::ErrorText<EmsServerError>([&] { Retrieve(); }), QStringLiteral("-ERR message is gone"));
}

TEST_F(PopFakeTest, GarbageAndOverlongGreetingsFail) {
    struct Case {
        QByteArray greeting;
        QString message;
    };
    // The one client is reused for every case, and Prepare points it at each new peer. The
    // 5000-byte line exceeds the client's line limit, and the empty greeting means the peer closes
    // without sending anything.
    const Case cases[] = {
        {"\x01\x02 garbage\r\n", QStringLiteral("\x01\x02 garbage")},
        {"* OK IMAP4 ready\r\n", QStringLiteral("* OK IMAP4 ready")},
        {QByteArray(5000, 'A') + "\r\n", QStringLiteral("The server sent a line longer than 2047 bytes")},
        {"", QStringLiteral("Connection closed by the server")},
    };
    for (const Case& c : cases) {
        FakePeer peer([&](FakeConnection& connection) {
            connection.Send(c.greeting);
        });
        Prepare(peer);
        EXPECT_EQ(test::ErrorText<EmsException>([&] { client.Login(); }), c.message);
    }
}

TEST_F(PopFakeTest, UsesSaslPlainWhenUserIsNotOffered) {
    FakePeer peer([](FakeConnection& c) {
        ServeCapabilities(c, "SASL PLAIN\r\n");
        c.Expect("AUTH PLAIN");
        c.Send("+ \r\n");
        // SASL PLAIN sends an empty authorization name followed by NUL, user, NUL, password, all
        // base64-encoded on one line after the server's empty challenge.
        c.Expect(QByteArray("\0me\0pw", 6).toBase64());
        c.Send("+OK welcome\r\n");
        c.Expect("STAT");
        c.Send("+OK 0 0\r\n");
    });
    Prepare(peer);
    client.Login();
    EXPECT_EQ(client.MessageCount(), 0);
    // With no messages on the server the current index is -1 rather than 0.
    EXPECT_EQ(client.CurrentMessage(), -1);
    EXPECT_EQ(peer.Finish(), QString());
}

TEST_F(PopFakeTest, SizesAndUniqueIdsAreListedOncePerSession) {
    FakePeer peer([](FakeConnection& c) {
        // The script expects exactly one LIST and one UIDL before QUIT, so a second listing during
        // the loop would fail its Expect. The client must therefore keep both replies for the rest
        // of the session.
        ServeLogin(c, 3);
        c.Expect("LIST");
        c.Send("+OK 3 messages\r\n1 100\r\n2 200\r\n3 300\r\n.\r\n");
        c.Expect("UIDL");
        c.Send("+OK\r\n1 aaa\r\n2 bbb\r\n3 ccc\r\n.\r\n");
        c.Expect("QUIT");
        c.Send("+OK\r\n");
    });
    Prepare(peer);
    client.Login();
    QList<qint64> sizes;
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        client.SetCurrentMessage(i);
        sizes << client.GetMessageSize();
        ids << client.GetUniqueId();
    }
    client.Quit();
    EXPECT_EQ(sizes, (QList<qint64>{100, 200, 300}));
    EXPECT_EQ(ids, (QStringList{"aaa", "bbb", "ccc"}));
    EXPECT_EQ(peer.Finish(), QString());
}

TEST_F(PopFakeTest, CurrentMessageIsClampedToTheMessagesOnTheServer) {
    FakePeer peer([](FakeConnection& c) { ServeLogin(c, 5); });
    Prepare(peer);
    client.Login();
    EXPECT_EQ(client.CurrentMessage(), 0);
    client.SetCurrentMessage(7);
    // Five messages give indices 0 to 4, so 7 is clamped to 4 and -3 to 0.
    EXPECT_EQ(client.CurrentMessage(), 4);
    client.SetCurrentMessage(-3);
    EXPECT_EQ(client.CurrentMessage(), 0);
}

TEST_F(PopFakeTest, ARejectedUserNameStopsBeforeThePassword) {
    FakePeer peer([](FakeConnection& c) {
        c.Send("+OK ready\r\n");
        c.Expect("CAPA");
        // CAPA is refused, so the client has no capability list and still tries USER.
        c.Send("-ERR unknown command\r\n");
        c.Expect("USER me");
        c.Send("-ERR no such user\r\n");
        c.WaitForClose(2000);
    });
    Prepare(peer);
    EXPECT_EQ(test::ErrorText<EmsServerError>([&] { client.Login(); }), QStringLiteral("-ERR no such user"));
    client.Close();
    // The rejected user name must end the login before PASS is sent.
    EXPECT_FALSE(peer.Lines().contains(QStringLiteral("PASS pw")));
}

TEST_F(PopFakeTest, LineBreaksInCommandArgumentsAreRefused) {
    FakePeer peer([](FakeConnection& c) {
        c.Send("+OK ready\r\n");
        c.Expect("CAPA");
        c.Send("+OK\r\nUSER\r\n.\r\n");
        c.WaitForClose(2000);
    });
    Prepare(peer);
    // The CR LF would turn the rest of the USER argument into a second command; Lines holding only
    // CAPA shows the client refused the name before sending USER.
    client.SetUserName(QStringLiteral("me\r\nDELE 1"));
    EXPECT_THROW(client.Login(), EmsError);
    client.Close();
    EXPECT_EQ(peer.Lines(), QStringList{QStringLiteral("CAPA")});
}

// A refused STLS, or bytes after its go-ahead, end the login before any credential is sent.
TEST_F(PopFakeTest, StlsFailuresStopBeforeAnyCredential) {
    struct Case {
        QByteArray reply;
        QString error;
    };
    // The second case sends the STLS go-ahead with an extra line in the same packet; bytes left
    // over after the go-ahead must end the login.
    const Case cases[] = {
        {"-ERR not here\r\n", QStringLiteral("-ERR not here")},
        {"+OK begin TLS\r\n+OK injected\r\n",
         QStringLiteral("The server sent data before the TLS handshake; the connection was closed")},
    };
    for (const Case& c : cases) {
        FakePeer peer([&](FakeConnection& connection) {
            ServeCapabilities(connection, "STLS\r\nUSER\r\n");
            connection.Expect("STLS");
            connection.Send(c.reply);
            connection.WaitForClose(2000);
        });
        Prepare(peer);
        client.SetSecurity(Security::StartTls);
        EXPECT_EQ(test::ErrorText<EmsException>([&] { client.Login(); }), c.error);
        client.Close();
        // In both cases nothing may follow STLS, so neither USER nor PASS is sent.
        EXPECT_EQ(peer.Lines(), (QStringList{"CAPA", "STLS"}));
    }
}

TEST_F(PopFakeTest, PlainTextBufferedBeforeStlsIsDiscardedAndTheHandshakeStarts) {
    bool sawHandshake = false;
    FakePeer peer([&](FakeConnection& c) {
        // The capability list ends at its first lone dot, and "+OK unsolicited" plus a further dot
        // follow as bytes nobody asked for. The 200 ms pause lets them reach the client before it
        // sends STLS.
        ServeCapabilities(c, "STLS\r\n.\r\n+OK unsolicited\r\n");
        c.Pause(200);
        c.Expect("STLS");
        c.Send("+OK begin TLS\r\n");
        // A size of 1 means the awaited byte was the very first one the client sent after the
        // go-ahead, so no plain-text command came before the handshake. The script then returns
        // and closes the connection, which fails the handshake.
        sawHandshake = c.ReadUntil(QByteArray(1, '\x16')).size() == 1;
    });
    Prepare(peer);
    client.SetSecurity(Security::StartTls);
    EXPECT_THROW(client.Login(), EmsTlsError);
    EXPECT_EQ(peer.Finish(), QString());
    EXPECT_TRUE(sawHandshake);
}

TEST(PopConnectTest, ARefusedConnectionUsesTheSocketErrorText) {
    TmsPOPClient client;
    // UnusedPort gives a loopback port with no listener, so the connection is refused and the
    // socket's own error text is reported.
    client.SetHost(QStringLiteral("127.0.0.1:%1").arg(test::UnusedPort()));
    EXPECT_EQ(test::ErrorText<EWinsockError>([&] { client.Login(); }), QStringLiteral("[10061] Connection refused"));
}

TEST(PopConnectTest, AnEmptyHostFailsWithoutAConnection) {
    TmsPOPClient client;
    bool connecting = false;
    client.OnConnecting = [&] { connecting = true; };
    EXPECT_EQ(test::ErrorText<EmsError>([&] { client.Login(); }), QStringLiteral("Host property must be assigned"));
    // OnConnecting staying false shows that the host check runs before any connection attempt.
    EXPECT_FALSE(connecting);
}

}  // namespace
}  // namespace kiv
