/*
 * Provides the helpers behind the mailbox tree tests. They write files below the test's mail
 * folder, check whether paths exist, render the tree as indented text, list the folder's contents
 * and read mail.ini back as lines. Dump reflects only what the last tree.Init built plus later
 * store events.
 */
#include "mailbox_tree_fixture.h"

#include "common/text_file.h"
#include "test_support.h"

#include <QDirIterator>

namespace kiv::test {
namespace {

// Walks depth-first and appends a node's line before its children's, so a folder F holding G
// holding Box 2/1 gives "F/", "  G/", "    Box 2/1".
void DumpNode(const MailboxNode& node, int depth, QStringList& lines)
{
    for (const auto& child : node.children) {
        QString line = QString(depth * 2, u' ') + child->text;
        if (child->IsFolder())
            line += u'/';
        else
            line += u' ' + child->total + u'/' + child->unread;
        if (child->tagged)
            line += u'*';
        if (child->expanded)
            line += u'+';
        lines.append(line);
        DumpNode(*child, depth + 1, lines);
    }
}

}  // namespace

void MailboxTreeTest::Make(const QString& path, const QByteArray& bytes)
{
    const QString full = Path(path);
    // Parent folders are made first because WriteFile is given only the full file path; mkpath
    // also succeeds when they already exist.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
    ASSERT_TRUE(WriteFile(full, bytes));
}

bool MailboxTreeTest::Exists(const QString& path) const
{
    return QFileInfo::exists(Path(path));
}

QString MailboxTreeTest::Dump() const
{
    QStringList lines;
    DumpNode(tree.root(), 0, lines);
    return lines.join(u'\n');
}

QStringList MailboxTreeTest::Files() const
{
    QStringList files;
    // Hidden is needed so dot files such as ".keep" are listed too.
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Folders get a trailing "/" so they can be told apart from files with the same name.
        files.append(QDir(folder.path()).relativeFilePath(entry.filePath()) + (entry.isDir() ? QStringLiteral("/") : QString()));
    }
    // Sorting gives a stable order for comparisons, since the iterator's order is not fixed.
    files.sort();
    return files;
}

QStringList MailboxTreeTest::MailIniLines() const
{
    return SplitLines(ReadTextFile(Path(QStringLiteral("mail.ini"))).text);
}

}  // namespace kiv::test
