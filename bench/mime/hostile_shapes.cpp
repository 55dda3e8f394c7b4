/*
 * Builds large messages from three pieces: a head, a unit repeated to reach the requested size,
 * and a tail. GenerateHostileShape finds the shape by name, works out how many whole units fit,
 * and writes them in blocks of about 64 KiB, so memory use stays the same whatever the size.
 */
#include "hostile_shapes.h"

#include <QFile>

namespace kiv::bench {

namespace {

struct Shape {
    const char* name;
    QByteArray head;    // the header block and anything before the repeated unit
    QByteArray unit;    // repeated until the message has its size
    QByteArray tail;
};

const QList<Shape>& Shapes()
{
    // Header block shared by both multipart shapes, with boundary b.
    static const QByteArray mixed = "From: a@x.org\r\nSubject: parts\r\nMIME-Version: 1.0\r\n"
                                    "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
    static const QList<Shape> shapes{
        {"empty-lines", "From: a@x.org\r\nSubject: empty lines\r\n\r\n", "\r\n", ""},
        {"tiny-parts", mixed, "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n", "--b--\r\n"},
        {"same-name-parts", mixed, "--b\r\nContent-Type: application/octet-stream; name=\"same.bin\"\r\n\r\nx\r\n",
         "--b--\r\n"},
        {"folded-header", "From: a@x.org\r\nSubject: folded\r\nX-Folded: start\r\n", " folded header line\r\n",
         "\r\nbody\r\n"},
        {"long-line", "From: a@x.org\r\nSubject: one line\r\n\r\n", "a", "\r\n"},
    };
    return shapes;
}

}  // namespace

QStringList HostileShapeNames()
{
    QStringList names;
    for (const Shape& shape : Shapes())
        names.append(QString::fromLatin1(shape.name));
    return names;
}

bool GenerateHostileShape(const QString& shape, const QString& path, qint64 megabytes)
{
    for (const Shape& s : Shapes()) {
        if (shape != QLatin1String(s.name))
            continue;
        // Integer division keeps the file at or under the requested size. A size smaller than head
        // plus tail gives no units, and the file holds just the head and tail.
        const qint64 units = (megabytes * 1024 * 1024 - s.head.size() - s.tail.size()) / s.unit.size();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(s.head);
        // About 64 KiB of units per block, or a single unit when the unit is larger than that.
        const QByteArray block = s.unit.repeated(qMax<qint64>(1, 65536 / s.unit.size()));
        const qint64 perBlock = block.size() / s.unit.size();
        for (qint64 written = 0; written < units; written += perBlock)
            file.write(block.first(qMin(perBlock, units - written) * s.unit.size()));
        file.write(s.tail);
        return file.flush();
    }
    return false;
}

}  // namespace kiv::bench
