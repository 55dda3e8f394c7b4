/*
 * Builds sample mail data for tests. MixedMessages assembles raw message texts from Header plus a
 * body. BuildMailDataRoot writes the settings and an empty accounts file, derives the program
 * paths from those settings, creates the folders and stores each sample in the In mailbox.
 * WriteRefusingAccounts writes one account record per name into the same accounts file. `root` is
 * joined by plain concatenation, so callers pass it with a trailing slash.
 */
#include "app/mail_data_root.h"

#include "app/app_paths.h"
#include "app/settings.h"
#include "app/store_settings_of.h"
#include "common/ini_file.h"
#include "store/mail_store.h"
#include "test_support.h"
#include "transfer/account.h"

#include <QDir>

namespace kiv::test {
namespace {

// Every sample gets the same To line. `extra` holds further header lines, each already ending in
// CR LF; the blank line that ends the header comes from the caller's body text, which starts with
// CR LF.
QByteArray Header(const QByteArray& from, const QByteArray& subject, const QByteArray& date, const QByteArray& status,
                  const QByteArray& extra = {})
{
    return "From: " + from + "\r\nTo: Robin Reader <robin@example.org>\r\nSubject: " + subject + "\r\nDate: " + date +
           "\r\nStatus: " + status + "\r\n" + extra;
}

}  // namespace

QList<SampleMessage> MixedMessages(const QString& attachFolder)
{
    // The attachment line names the full path inside the attach folder, so it matches the file
    // that BuildMailDataRoot writes there at the end.
    const QByteArray attachment = QDir(attachFolder).filePath(QStringLiteral("itinerary.pdf")).toUtf8();
    // Only the third sample sets hasAttachments; all the others keep the struct's false default.
    return {
        {Header("\"KivMail Team\" <team@kivmail.org>", "Welcome to KivMail", "Mon, 02 Dec 2024 09:00:00 +0000", "R") +
         "\r\nYour mailboxes are ready.\r\n"},
        {Header("\"Ann Example\" <ann@example.net>", "Lunch on Friday?", "Tue, 03 Dec 2024 12:15:00 +0100", "R",
                "X-Mark: 1\r\n") +
         "\r\nShall we try the new place on the corner?\r\n\r\nAnn\r\n"},
        {Header("\"Travel Desk\" <travel@example.com>", "Your itinerary", "Wed, 04 Dec 2024 16:40:00 +0000", "U") +
             "\r\nYour booking is attached.\r\n\r\nAttachment Converted: \"" + attachment + "\"\r\n",
         true},
        {Header("\"Ops\" <ops@example.com>", "Server maintenance tonight", "Thu, 05 Dec 2024 08:05:00 +0000", "U",
                "X-Priority: 1 (Highest)\r\n") +
         "\r\nThe mail server restarts at 22:00.\r\n"},
        {Header("=?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <jm@example.de>", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?=",
                "Fri, 06 Dec 2024 18:30:00 +0100", "RW") +
         "\r\nViele Gr\xc3\xbc\xc3\x9f" "e!\r\n"},
        {Header("\"Newsletter\" <news@example.org>", "December news (HTML)", "Sat, 07 Dec 2024 07:00:00 +0000", "U",
                "MIME-Version: 1.0\r\nContent-Type: text/html; charset=UTF-8\r\n") +
         "\r\n<html><body><h1>December news</h1><p>Short days, <b>long</b> reads.</p>"
         "<p><a href=\"https://example.org/\">Read more</a></p></body></html>\r\n"},
    };
}

bool BuildMailDataRoot(const QString& root, const QString& extraSettings)
{
    // The guide switch comes first and `extraSettings` is appended as given, so a caller can add
    // whole sections, written with CR LF lines.
    IniFile ini = IniFile::FromText("[Program]\r\nShowGuide=0\r\n" + extraSettings);
    if (!ini.Save(root + "kivmail.ini") || !WriteFile(root + "accounts.ini", ""))
        return false;
    // Paths start from the defaults under `root` and are then overridden by the loaded settings,
    // so extra settings that move the attach folder also move the stored attachment lines and the
    // file written below.
    Settings settings = LoadIni(ini);
    AppPaths paths = AppPaths::Defaults(root);
    paths.ApplySettings(settings);
    CreateProgramFolders(paths);
    MailStore store(StoreSettingsOf(settings, paths));
    for (const SampleMessage& message : MixedMessages(paths.attach)) {
        StoreOptions options;
        options.hasAttachments = message.hasAttachments;
        // Stops at the first message the store refuses. The messages stored before it stay, and
        // the attachment file is then not written.
        if (!store.StoreMessage(message.text, QStringLiteral("In"), options).ok)
            return false;
    }
    return WriteFile(paths.attach + "itinerary.pdf", "%PDF-1.4\n");
}

// Each account is written on its own. The server is local port 1, which is meant to refuse at
// once, and the stored password lets a check end without asking.
bool WriteRefusingAccounts(const QString& root, const QStringList& names)
{
    for (const QString& name : names) {
        Account account;
        account.name = name;
        account.popServer = QStringLiteral("127.0.0.1:1");
        account.popPass = QStringLiteral("secret");
        if (!AccountsFile(root + "accounts.ini").Write(account))
            return false;
    }
    return true;
}

}  // namespace kiv::test
