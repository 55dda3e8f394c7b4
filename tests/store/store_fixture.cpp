/*
 * Supplies the scripted window, message texts and file helpers that store tests build on.
 * ScriptedUi answers each question with the next queued value and records every caption, file
 * name, error and progress report for the test to check afterwards. StoreTest points StoreSettings
 * at a fresh temporary mail folder and gives both the settings and the scripted window to the
 * MailStore it owns.
 */
#include "store_fixture.h"

#include <QFile>

namespace kiv::test {

std::optional<QString> ScriptedUi::AskPassword(const QString& caption)
{
    captions.append(caption);
    // An empty queue answers nullopt, the same as a cancelled dialog.
    if (passwords.empty())
        return std::nullopt;
    const QString answer = passwords.front();
    passwords.pop_front();
    return answer;
}

StoreUi::AttachmentAnswer ScriptedUi::AskDeleteAttachment(const QString& fileName)
{
    askedFiles.append(fileName);
    // With no answers queued, the file is kept.
    if (answers.empty())
        return AttachmentAnswer::No;
    const AttachmentAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedUi::ShowProgress(const QString& text, qint64 done, qint64 total)
{
    progress.push_back({text, done, total});
    // Reports count from 0: with stopAt 1 the first report answers true and the second false; -1
    // never matches.
    return static_cast<int>(progress.size()) - 1 != stopAt;
}

QByteArray Message(const QString& subject, const QString& status, const QByteArray& body,
                   const QByteArray& extraHeaders)
{
    QByteArray text = "From: \"Ann Example\" <Ann@Example.org>\r\n"
                      "To: Bob <bob@example.net>\r\n"
                      "Subject: " + subject.toUtf8() + "\r\n"
                      "Date: Tue, 05 Mar 2024 10:20:30 +0000\r\n";
    // An empty status leaves out the Status line.
    if (!status.isEmpty())
        text += "Status: " + status.toLatin1() + "\r\n";
    text += extraHeaders;
    text += "\r\n" + body;
    return text;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed open ends only this helper, as ASSERT returns from the current function; the test
    // itself goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

StoreTest::StoreTest()
    : settings([this] {
          StoreSettings s;
          s.mailFolder = folder.path();
          s.attachmentFolder = folder.filePath(QStringLiteral("attach"));
          s.mailerName = QStringLiteral("KivMail 1.1.1");
          return s;
      }()),
      store(settings, &ui)
{
}

MailboxLocation StoreTest::Box(const QString& name) const
{
    // The resolved location is used without a check, so only names that resolve may be passed.
    return *MailboxLocation::Resolve(folder.path(), name);
}

void StoreTest::Fill(const QString& mailbox, int count, const QString& status)
{
    // Subjects are m1 to mN, which tests look for by name.
    for (int i = 1; i <= count; ++i)
        ASSERT_TRUE(store.StoreMessage(Message(QStringLiteral("m%1").arg(i), status), mailbox).ok);
}

QStringList StoreTest::Subjects() const
{
    QStringList subjects;
    for (const IndexItem& item : store.entries())
        subjects.append(item.subject());
    return subjects;
}

}  // namespace kiv::test
