#pragma once

#include "store/mail_store.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

namespace kiv::test {

// A window stand-in that answers from a script and records what it was shown.
class ScriptedUi : public StoreUi {
public:
    std::optional<QString> AskPassword(const QString& caption) override;
    AttachmentAnswer AskDeleteAttachment(const QString& fileName) override;
    void ShowError(const QString& text) override { errors.append(text); }
    bool ShowProgress(const QString& text, qint64 done, qint64 total) override;

    std::deque<QString> passwords;  // none left: the dialog is cancelled
    std::deque<AttachmentAnswer> answers;
    QStringList captions;
    QStringList askedFiles;
    QStringList errors;
    struct Progress {
        QString text;
        qint64 done = 0;
        qint64 total = 0;
    };
    std::vector<Progress> progress;
    int stopAt = -1;  // the report (counted from 0) at which the user asks to stop; -1: never
};

// A message text as the message library writes it, with CR LF line ends.
QByteArray Message(const QString& subject, const QString& status = QStringLiteral("U"),
                   const QByteArray& body = "Hello.\r\n", const QByteArray& extraHeaders = {});

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

// A fresh mail folder with a store on it.
class StoreTest : public ::testing::Test {
protected:
    StoreTest();

    QString Path(const QString& name) const { return folder.filePath(name); }
    MailboxLocation Box(const QString& name) const;
    // Stores one message per subject into a mailbox.
    void Fill(const QString& mailbox, int count, const QString& status = QStringLiteral("U"));
    QList<int> Rows(std::initializer_list<int> rows) const { return QList<int>(rows); }
    QStringList Subjects() const;

    QTemporaryDir folder;
    StoreSettings settings;
    ScriptedUi ui;
    MailStore store;
};

}  // namespace kiv::test
