// Drives the POP3 and SMTP clients for bench/net/run:
//   net_bench generate DIR COUNT AVERAGE_KB        writes COUNT messages of mixed sizes
//   net_bench fetch HOST:PORT USER PASSWORD CAFILE  retrieves every message into a sink
//   net_bench send HOST:PORT USER PASSWORD CAFILE TO DIR   sends DIR's messages in one session
// fetch and send print "messages bytes seconds".
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>

#include "net/errors.h"
#include "net/pop_client.h"
#include "net/smtp_client.h"

namespace {

using namespace kiv;

// Swallows what is written and counts it.
class SinkDevice : public QIODevice {
public:
    // Running byte count. The device is write-only, so readData reports failure.
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        written += size;
        return size;
    }
};

// Most messages are small, some large, a few very large, like a real mailbox.
int MessageSize(QRandomGenerator& random, int averageKb) {
    // roll runs 0 to 99: 70% are 4 to 31 KB, 25% are 100 to 399 KB, and 5% are 600 to 1599 KB. The
    // mean is 0.7*17.5 + 0.25*249.5 + 0.05*1099.5 ≈ 129.6 KB.
    const int roll = int(random.bounded(100));
    // averageKb = 130 gives a scale of 1; 65 halves every size.
    const double scale = averageKb / 130.0;  // the mix below averages about 130 KB
    if (roll < 70) {
        return int((4 + random.bounded(28)) * 1024 * scale);
    }
    if (roll < 95) {
        return int((100 + random.bounded(300)) * 1024 * scale);
    }
    return int((600 + random.bounded(1000)) * 1024 * scale);
}

QByteArray MakeMessage(int index, int size, QRandomGenerator& random) {
    QByteArray m = "Message-ID: <bench-" + QByteArray::number(index) + "@client.example>\r\n"
                   "Date: Sun, 13 Dec 2026 12:00:00 +0000\r\nFrom: bench@example.test\r\n"
                   "To: someone@example.test\r\nSubject: message " + QByteArray::number(index) +
                   "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n";
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,";
    // size is a lower bound: whole lines are added until it is reached, and a very small size
    // still gets the full header.
    while (m.size() < size) {
        // Lines of 20 to 75 characters.
        QByteArray line(int(random.bounded(20, 76)), ' ');
        for (char& c : line) {
            // sizeof - 1 excludes the terminating NUL from the picks.
            c = alphabet[random.bounded(int(sizeof(alphabet) - 1))];
        }
        // One line in 40 starts with a dot, which SMTP and POP3 must dot-stuff on the wire.
        m += (random.bounded(40) == 0 ? "." : "") + line + "\r\n";
    }
    return m;
}

int Generate(const QStringList& args) {
    const QString dir = args.value(0);
    const int count = args.value(1).toInt();
    const int averageKb = args.value(2).toInt();
    QDir().mkpath(dir);
    // A fixed seed makes generate write the same messages on every run.
    QRandomGenerator random(20261213);
    for (int i = 1; i <= count; ++i) {
        // Files are numbered from 1 and padded to five digits, so name order matches generation
        // order.
        QFile file(QStringLiteral("%1/%2.eml").arg(dir).arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(MakeMessage(i, MessageSize(random, averageKb), random)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}

template <class Client>
void Configure(Client& client, const QStringList& args, Security security) {
    client.SetHost(args.value(0));
    client.SetSecurity(security);
    client.SetTls({args.value(3), QString()});
    client.SetTimeOut(60);
    client.SetPassword(args.value(2));
}

void Report(qint64 messages, qint64 bytes, const QElapsedTimer& clock) {
    std::printf("%lld %lld %.3f\n", static_cast<long long>(messages), static_cast<long long>(bytes),
                clock.nsecsElapsed() / 1e9);
}

int Fetch(const QStringList& args) {
    TmsPOPClient pop;
    // POP3 uses implicit TLS here, while Send below uses STARTTLS.
    Configure(pop, args, Security::Tls);
    pop.SetUserName(args.value(1));
    QElapsedTimer clock;
    // Timing starts before Login, so connecting and authenticating are included.
    clock.start();
    pop.Login();
    SinkDevice sink;
    sink.open(QIODevice::WriteOnly);
    // Every message is retrieved into the one sink, whose written count becomes the byte total.
    for (int i = 0; i < pop.MessageCount(); ++i) {
        pop.SetCurrentMessage(i);
        pop.RetrieveMessage(sink);
    }
    // The count is read before Quit ends the session.
    const int count = pop.MessageCount();
    pop.Quit();
    Report(count, sink.written, clock);
    return 0;
}

int Send(const QStringList& args) {
    TmsASMTPClient smtp;
    Configure(smtp, args, Security::StartTls);
    smtp.SetUsername(args.value(1));
    const QString to = args.value(4);
    const QDir dir(args.value(5));
    const QStringList files = dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    QElapsedTimer clock;
    clock.start();
    smtp.Login();
    qint64 bytes = 0;
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        // Counts file sizes on disk, not the bytes sent on the wire after dot-stuffing.
        bytes += file.size();
        // The user name doubles as the sender address, and every message goes to the single
        // recipient TO.
        smtp.Send(file, args.value(1), {to});
    }
    smtp.Quit();
    Report(files.size(), bytes, clock);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    // Client errors end with status 1. An unknown command falls through to the usage text and
    // status 2.
    try {
        if (command == QLatin1String("generate")) {
            return Generate(args);
        }
        if (command == QLatin1String("fetch")) {
            return Fetch(args);
        }
        if (command == QLatin1String("send")) {
            return Send(args);
        }
    } catch (const kiv::EmsException& error) {
        std::fprintf(stderr, "net_bench: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: net_bench generate|fetch|send ...\n");
    return 2;
}
