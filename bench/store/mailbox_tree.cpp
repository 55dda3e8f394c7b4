// The mailbox tree benchmark's two halves:
//   mailbox_tree make DIR COUNT   writes COUNT mailboxes in 100 folders, each with a state
//                                 file, and a mail.ini that lists every second one
//   mailbox_tree build DIR        builds the tree of DIR as the program does and prints the
//                                 number of mailboxes
#include "store/mail_store.h"
#include "store/mailbox_tree.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFolders = 100;

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int Make(const QString& dir, int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("Folder %1").arg(i % kFolders);
        const QString name = QStringLiteral("Mailbox %1").arg(i);
        if (!QDir(dir).mkpath(folder))
            return 1;
        const QString base = QDir(dir).filePath(folder + u'/' + name);
        if (!Write(base + ".mbx", {}) || !Write(base + ".dat", "[State]\r\nTotal=5\r\nUnread=1\r\n"))
            return 1;
        if (i % 2 == 0)
            list += "\"" + (folder + u'\\' + name).toUtf8() + "\",5,1\r\n";
    }
    return Write(QDir(dir).filePath("mail.ini"), list) ? 0 : 1;
}

int Count(const kiv::MailboxNode& node)
{
    int count = node.IsFolder() ? 0 : 1;
    for (const auto& child : node.children)
        count += Count(*child);
    return count;
}

int Build(const QString& dir)
{
    kiv::StoreSettings settings;
    settings.mailFolder = dir;
    kiv::MailStore store(settings);
    kiv::MailboxTree tree(store);
    tree.Init();
    std::printf("%d\n", Count(tree.root()));
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "make") == 0)
        return Make(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "build") == 0)
        return Build(QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "usage: %s make DIR COUNT | build DIR\n", argv[0]);
    return 2;
}
