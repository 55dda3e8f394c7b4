#pragma once

#include "store/mailbox_tree.h"
#include "store_fixture.h"

namespace kiv::test {

// A mail folder with a store and the tree over it.
class MailboxTreeTest : public StoreTest {
protected:
    // Writes a file below the mail folder ("/"-separated path), making its folders.
    void Make(const QString& path, const QByteArray& bytes = {});
    bool Exists(const QString& path) const;
    // The tree as text: one line per node, two blanks of indent per level, folders ending
    // in "/", mailboxes followed by their counts ("Box 3/1"), "*" for a tagged node and "+"
    // for an open folder.
    QString Dump() const;
    // The files of the mail folder, "/"-separated, sorted.
    QStringList Files() const;
    QStringList MailIniLines() const;
    MailboxNode* Node(const QString& path, bool folder = false) const { return tree.Find(path, folder); }

    MailboxTree tree{store};
};

}  // namespace kiv::test
