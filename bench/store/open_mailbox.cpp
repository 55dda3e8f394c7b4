// Opens a mailbox from its index as the program does and prints the number of listed
// messages: usage open_mailbox FILE.mbx
#include "store/mail_store.h"

#include <QFileInfo>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.mbx\n", argv[0]);
        return 2;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    kiv::StoreSettings settings;
    settings.mailFolder = file.absolutePath();
    kiv::MailStore store(settings);
    if (!store.Open(file.completeBaseName(), false))
        return 1;
    std::printf("%zu\n", store.entries().size());
    return 0;
}
