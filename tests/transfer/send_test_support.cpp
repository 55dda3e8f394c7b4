/*
 * Implements the send-test fixture and its recorders. RecordingRows keeps captions, running flags
 * and Stop callbacks by row index. QueuedMessage renders a message as it sits in Out, and SendTest
 * creates a temporary mail folder with a store, queues such messages and builds queued runs over
 * it. ServeSmtp plays a scripted plain SMTP server over a FakeConnection.
 */
#include "send_test_support.h"

#include "fake_peer.h"
#include "store/mailbox_scanner.h"
#include "test_support.h"

#include <QDir>

namespace kiv::test {

int RecordingRows::AddTask(const QString& caption)
{
    captions << caption;
    // A row's index is its position in captions, so rows are numbered 0, 1, 2 in the order they
    // are added.
    const int index = static_cast<int>(captions.size()) - 1;
    running[index] = true;
    return index;
}

void RecordingRows::SetOwner(int index, std::function<void()> stop)
{
    owners[index] = std::move(stop);
}

void RecordingRows::UpdateTask(int index, const QString&, int, const QString& status)
{
    statuses << status;
    // The flag is cleared before StopRow so only the first update stops the row, even if the
    // owner's callback leads to further updates.
    if (stopOnFirstUpdate) {
        stopOnFirstUpdate = false;
        StopRow(index);
    }
}

bool RecordingRows::IsRunning(int index) const
{
    // An index never added reads as not running.
    return running.value(index, false);
}

void RecordingRows::FinishTask(int index)
{
    running[index] = false;
}

void RecordingRows::StopRow(int index)
{
    // The row is marked stopped before its owner is called, so the callback already sees IsRunning
    // false; a row without an owner is only marked.
    running[index] = false;
    if (owners.contains(index))
        owners[index]();
}

QByteArray QueuedMessage::Text(const QString& from) const
{
    // Header order: From, To, Subject and Status, then the optional X-Account and X-SMTP lines,
    // then extra, then the MIME lines and the blank line before the body.
    QByteArray text = "From: Sender <" + from.toUtf8() + ">\r\nTo: " + to.toUtf8() + "\r\nSubject: " + subject.toUtf8() +
                      "\r\nStatus: RQ\r\n";
    if (!account.isEmpty())
        text += "X-Account: " + account.toUtf8() + "\r\n";
    if (!smtp.isEmpty())
        text += "X-SMTP: " + smtp.toUtf8() + "\r\n";
    text += extra;
    text += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    return text + body;
}

namespace {

StoreSettings SettingsFor(const QString& folder)
{
    StoreSettings settings;
    settings.mailFolder = folder;
    return settings;
}

}  // namespace

// folder is declared before store, so the temporary directory exists when the store is built over
// its path.
SendTest::SendTest() : store(SettingsFor(folder.path()))
{
    CoreApplication();
    QDir(folder.path()).mkpath(QStringLiteral("Attach"));
    settings.attachments.folder = AttachFolder();
    settings.timeOut = 5;
}

void SendTest::Queue(const QueuedMessage& message)
{
    // ASSERT_TRUE in a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(store.StoreMessage(message.Text(QStringLiteral("sender@example.test")), QStringLiteral("Out")).ok);
}

QList<QByteArray> SendTest::Messages(const QString& mailbox) const
{
    QList<QByteArray> messages;
    // The file is the lower-cased mailbox name plus ".mbx", so "Sent" reads sent.mbx; returning
    // true keeps the scan going to the last message.
    MailboxScanner::Scan(folder.filePath(mailbox.toLower() + QStringLiteral(".mbx")), [&](const ScannedMessage& m) {
        messages << m.bytes.toByteArray();
        return true;
    });
    return messages;
}

std::unique_ptr<QueuedSendRun> SendTest::MakeRun()
{
    auto run = std::make_unique<QueuedSendRun>(
        store, rows, window,
        [this](const QString& name) -> std::optional<Account> {
            const auto found = accounts.constFind(name.toLower());
            return found == accounts.constEnd() ? std::nullopt : std::optional<Account>(*found);
        },
        [this] { return settings; });
    run->SetHooks(hooks);
    // Direct is the default here; a test can still switch the mode before Start, as the server
    // test does.
    run->SetDialogueMode(DialogueRunner::Mode::Direct);
    return run;
}

void SendTest::RunQueue(bool automatic)
{
    const std::unique_ptr<QueuedSendRun> run = MakeRun();
    ASSERT_TRUE(run->Start(automatic));
    ASSERT_TRUE(WaitForSignal(run.get(), &QueuedSendRun::ended));
}

void SendTest::AddAccount(const QString& name, const QString& server, const QString& email)
{
    Account account;
    account.name = name;
    account.email = email;
    account.smtp = server;
    account.smtpSecurity = Security::None;
    accounts.insert(name.toLower(), account);
}

void ServeSmtp(FakeConnection& c, QList<QByteArray>* received, const QList<QByteArray>& refuse)
{
    c.Send("220 fake ESMTP\r\n");
    for (;;) {
        const QByteArray line = c.ReadLine();
        // Only the first four characters are compared, upper-cased, so "rcpt to:<a@b>" is handled
        // as RCPT.
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO" || verb == "HELO" || verb == "MAIL" || verb == "RSET") {
            c.Send("250 ok\r\n");
        } else if (verb == "RCPT") {
            const bool refused = std::any_of(refuse.begin(), refuse.end(), [&](const QByteArray& a) { return line.contains(a); });
            c.Send(refused ? "550 5.1.1 no such user\r\n" : "250 ok\r\n");
        } else if (verb == "DATA") {
            c.Send("354 go on\r\n");
            received->append(c.ReadUntil("\r\n.\r\n"));
            c.Send("250 queued\r\n");
        } else if (verb == "QUIT") {
            // QUIT ends the session whether or not it is refused.
            c.Send(refuse.contains("QUIT") ? "500 not now\r\n" : "221 bye\r\n");
            return;
        } else {
            c.Send("502 unknown\r\n");
        }
    }
}

}  // namespace kiv::test
