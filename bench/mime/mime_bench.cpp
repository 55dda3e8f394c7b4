// The message library's side of the mime benchmarks:
//   mime_bench corpus DIR MEGABYTES       write a corpus of mail files
//   mime_bench base64-data FILE MEGABYTES write base64 text
//   mime_bench decode DIR ATTACH_DIR      decode and convert every file of DIR
//   mime_bench base64 FILE                decode base64 text to /dev/null
//   mime_bench shape NAME FILE MEGABYTES  write one message of a hostile shape
//   mime_bench shapes                     list the shape names
#include "corpus_generator.h"
#include "hostile_shapes.h"

#include "mime/codecs.h"
#include "mime/convert_incoming.h"
#include "mime/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

int DecodeCorpus(const QString& dir, const QString& attachDir)
{
    QDir().mkpath(attachDir);
    const kiv::AttachmentSettings settings{attachDir, false, {}};
    qint64 bodyLines = 0;
    const QStringList files = QDir(dir).entryList({"*.eml"}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(dir + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        kiv::TmsMessage message;
        message.LoadFromBytes(file.readAll());
        kiv::ConvertIncoming(message, QStringLiteral("bench"), QStringLiteral("EXE COM"), settings);
        bodyLines += message.Body.size();
    }
    std::printf("%lld messages, %lld body lines\n", static_cast<long long>(files.size()), static_cast<long long>(bodyLines));
    return 0;
}

// Decodes in chunks that end at a line end, in reused buffers, so memory stays bounded.
int DecodeBase64File(const QString& path)
{
    QFile in(path);
    QFile out;
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
        || !out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    constexpr qsizetype kChunk = 1024 * 1024;
    QByteArray text(kChunk * 2, Qt::Uninitialized);
    QByteArray bytes(kiv::Base64DecodedBound(text.size()), Qt::Uninitialized);
    qsizetype held = 0;
    for (;;) {
        const qint64 got = in.read(text.data() + held, kChunk);
        if (got < 0)
            return 1;
        held += got;
        const bool last = got == 0;
        qsizetype cut = last ? held : QByteArrayView(text.constData(), held).lastIndexOf('\n') + 1;
        if (cut == 0)
            cut = held / 4 * 4;  // a line longer than the buffer: whole groups only
        const qsizetype n = kiv::DecodeBase64To(QByteArrayView(text.constData(), cut), bytes.data());
        if (out.write(bytes.constData(), n) != n)
            return 1;
        memmove(text.data(), text.constData() + cut, held - cut);
        held -= cut;
        if (last)
            break;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString verb = args.value(0);
    if (verb == u"corpus" && args.size() == 3)
        kiv::bench::GenerateCorpus(args.at(1), args.at(2).toLongLong());
    else if (verb == u"base64-data" && args.size() == 3)
        kiv::bench::GenerateBase64(args.at(1), args.at(2).toLongLong());
    else if (verb == u"decode" && args.size() == 3)
        return DecodeCorpus(args.at(1), args.at(2));
    else if (verb == u"base64" && args.size() == 2)
        return DecodeBase64File(args.at(1));
    else if (verb == u"shape" && args.size() == 4)
        return kiv::bench::GenerateHostileShape(args.at(1), args.at(2), args.at(3).toLongLong()) ? 0 : 1;
    else if (verb == u"shapes" && args.size() == 1)
        std::printf("%s\n", qPrintable(kiv::bench::HostileShapeNames().join(u' ')));
    else {
        std::fprintf(stderr, "usage: mime_bench corpus|base64-data|decode|base64|shape|shapes ...\n");
        return 2;
    }
    return 0;
}
