// Opens a mailbox from its index as the program does and prints the number of listed
// messages and the seconds the opening took inside the running program (without the
// program's own start): usage open_mailbox FILE.mbx
#include "store/mail_store.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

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
    QElapsedTimer clock;
    clock.start();
    if (!store.Open(file.completeBaseName(), false))
        return 1;
    const qint64 nanoseconds = clock.nsecsElapsed();
    std::printf("%zu %.3f\n", store.entries().size(), static_cast<double>(nanoseconds) / 1e9);
    // What is timed is the opening: the program ends here, without freeing the index.
    std::fflush(stdout);
    std::_Exit(0);
}
