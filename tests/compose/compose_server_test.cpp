/*
 * Sends composed messages through the test run's mail server and checks the raw text that is
 * delivered. SendAndFetch puts a submission account for the user into the lookup, prepares the
 * message with PrepareSendNow and runs a TSendMail worker until it ends. It then fetches the one
 * delivered message. The tests compare byte offsets in that text to check the MIME nesting order
 * and how lines starting with "From " are escaped.
 */
#include "compose/compose_actions.h"

#include "compose_fixture.h"
#include "send_test_support.h"
#include "server_mail.h"
#include "test_support.h"
#include "transfer/send_mail.h"

#include <QUuid>

namespace kiv {
namespace {

using test::ServerEnv;

// Messages sent at once from the composer's fields through the Postfix of the test run,
// and read back from Dovecot. Users u26 to u29 belong to these tests.
class ComposeServerTest : public test::SendTest {
protected:
    const ServerEnv& env = ServerEnv::Get();

    // The fields of a styled message with its plain version, to user n.
    ComposeFields StyledFields(int user) const
    {
        ComposeFields fields = test::FixtureFields();
        fields.to = env.User(user);
        fields.subject = QUuid::createUuid().toString(QUuid::WithoutBraces);
        fields.plainText = QStringLiteral("Hello,\nFrom x\nbye");
        fields.styled = true;
        fields.includePlainVersion = true;
        fields.html = QStringLiteral("<html><body>\n<p>Hello,</p>\nFrom x\n<p>bye</p></body></html>");
        return fields;
    }

    // Prepares and sends the message as the composer does; the message as delivered.
    QByteArray SendAndFetch(const ComposeFields& fields, int user)
    {
        // The key is lower case and the lookup lowercases the name it is asked for, so the
        // fixture's account "Main" finds this user's submission account.
        accounts.insert(QStringLiteral("main"), test::SubmissionAccount(env, user));
        const AccountLookup lookup = [this](const QString& name) -> std::optional<Account> {
            const auto found = accounts.constFind(name.toLower());
            return found == accounts.constEnd() ? std::nullopt : std::optional<Account>(*found);
        };
        PrepareContext context = test::FixtureContext();
        context.accounts = lookup;
        const SendNow ready = PrepareSendNow(fields, context);
        EXPECT_TRUE(ready.outcome.ok) << qPrintable(ready.outcome.notice + ready.outcome.messageBox);
        // Stays empty unless the worker calls back, so the check below fails both on a reported
        // failure and on no report at all.
        std::optional<bool> failed;
        const int row = rows.AddTask(QStringLiteral("Sending message"));
        TSendMail send(ready.message, row, [&](bool f) { failed = f; }, {store, rows, lookup, hooks, settings});
        send.Start();
        // Waits up to 60000 ms for the worker's ended signal.
        EXPECT_TRUE(test::WaitForSignal(&send, &TSendMail::ended, 60000));
        EXPECT_EQ(failed, std::optional<bool>(false)) << qPrintable(rows.log.join(u'\n'));
        const QList<QByteArray> delivered = test::FetchMail(env, user, 1);
        // Anything but exactly one delivered message gives an empty result, which each test's
        // first assertion catches.
        return delivered.size() == 1 ? delivered.front() : QByteArray();
    }
};

TEST_F(ComposeServerTest, StyledWithPlainVersionGoesOutAsAlternativePlainFirst)
{
    const QByteArray wire = SendAndFetch(StyledFields(26), 26);
    ASSERT_FALSE(wire.isEmpty());
    EXPECT_TRUE(wire.contains("\r\nContent-Type: multipart/alternative; boundary=")) << wire.constData();
    const qsizetype plain = wire.indexOf("Content-Type: text/plain");
    const qsizetype html = wire.indexOf("Content-Type: text/html");
    ASSERT_GE(plain, 0);
    EXPECT_GT(html, plain);
    // The first escaped line lies after the start of the plain part and, by the next check, before
    // the HTML part.
    EXPECT_EQ(wire.indexOf("\r\n>From x\r\n", plain), wire.indexOf("\r\n>From x\r\n"));
    EXPECT_LT(wire.indexOf("\r\n>From x\r\n", plain), html);
    // In the HTML part the same line is shifted by a blank rather than marked with '>'.
    EXPECT_GT(wire.indexOf("\r\n From x\r\n", html), html);
    EXPECT_FALSE(wire.contains("\r\nFrom x"));
    // No X-Account header, in any letter case, may reach the delivered message.
    EXPECT_FALSE(wire.toLower().contains("\r\nx-account:"));
}

TEST_F(ComposeServerTest, AFileMakesItMixedWithTheAlternativeNested)
{
    ComposeFields fields = StyledFields(27);
    const QByteArray content(5000, '\x07');
    const QString file = Path(QStringLiteral("report.pdf"));
    ASSERT_TRUE(test::WriteFile(file, content));
    fields.attachments = {file};
    const QByteArray wire = SendAndFetch(fields, 27);
    ASSERT_FALSE(wire.isEmpty());
    const qsizetype mixed = wire.indexOf("\r\nContent-Type: multipart/mixed; boundary=");
    const qsizetype nested = wire.indexOf("Content-Type:  multipart/alternative; boundary=");
    const qsizetype plain = wire.indexOf("Content-Type: text/plain");
    const qsizetype html = wire.indexOf("Content-Type: text/html");
    const qsizetype pdf = wire.indexOf("Content-Type: application/pdf; name=\"report.pdf\"");
    ASSERT_GE(mixed, 0) << wire.constData();
    // The multipart/mixed wrapper comes first and holds the nested alternative, with plain text
    // before HTML, and the PDF after them.
    EXPECT_TRUE(mixed < nested && nested < plain && plain < html && html < pdf) << wire.constData();
    // 57 bytes encode to exactly 76 Base64 characters, one full encoded line, which must follow
    // the blank line that ends the attachment's headers.
    EXPECT_TRUE(wire.contains("Content-Disposition: attachment; filename=\"report.pdf\"\r\n\r\n"
                              + content.first(57).toBase64() + "\r\n"));
    EXPECT_TRUE(wire.contains("\r\n>From x\r\n"));
}

}  // namespace
}  // namespace kiv
