/*
 * Builds the new-mail chime as 16-bit mono PCM samples at 22050 Hz and puts a WAVE header in front
 * of them. NewMailSoundFile saves that wave in a folder and writes the file only when the copy on
 * disk differs.
 */
#include "ui/new_mail_sound.h"

#include "common/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace kiv {
namespace {

constexpr int kRate = 22050;
// Peak amplitude: 35% of full 16-bit scale, which leaves headroom below clipping.
constexpr double kVolume = 0.35 * 32767;

struct Note {
    double hertz;
    double seconds;
};
// Frequency in hertz and length in seconds for each note, played one after another.
constexpr Note kChime[] = {{880.0, 0.12}, {1318.5, 0.22}};

template <typename T>
void Put(QByteArray& out, T value)
{
    // WAVE fields are little endian, so the bytes come out in the same order on any host.
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// Each note fades out, so that it ends without a click.
QByteArray Samples()
{
    QByteArray pcm;
    for (const Note& note : kChime) {
        // Example: 0.12 s at 22050 Hz gives 2646 samples for the first note.
        const int count = static_cast<int>(note.seconds * kRate);
        for (int i = 0; i < count; ++i) {
            // The fade falls linearly from 1 at the first sample to 1/count at the last.
            const double fade = 1.0 - static_cast<double>(i) / count;
            const double wave = std::sin(2 * std::numbers::pi * note.hertz * i / kRate);
            Put<qint16>(pcm, static_cast<qint16>(kVolume * fade * wave));
        }
    }
    return pcm;
}

}  // namespace

QByteArray NewMailSoundWave()
{
    const QByteArray pcm = Samples();
    QByteArray wave("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 bytes of format
    // chunk and 8 bytes of data header make 36, plus the samples.
    Put<quint32>(wave, static_cast<quint32>(36 + pcm.size()));
    wave.append("WAVEfmt ");
    Put<quint32>(wave, 16);             // size of the format block
    Put<quint16>(wave, 1);              // PCM
    Put<quint16>(wave, 1);              // mono
    Put<quint32>(wave, kRate);          // samples per second
    Put<quint32>(wave, kRate * 2);      // bytes per second
    Put<quint16>(wave, 2);              // bytes per sample
    Put<quint16>(wave, 16);             // bits per sample
    wave.append("data");
    Put<quint32>(wave, static_cast<quint32>(pcm.size()));
    return wave + pcm;
}

QString NewMailSoundFile(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("kivmail-new-mail.wav"));
    const QByteArray wave = NewMailSoundWave();
    QFile existing(path);
    // The sizes are compared first, so the file is read in full only when it could match.
    if (existing.open(QIODevice::ReadOnly) && existing.size() == wave.size() && existing.readAll() == wave)
        return path;
    // Returns an empty string when the write fails, which tells callers there is no file to play.
    return WriteFileAtomically(path, wave) ? path : QString();
}

}  // namespace kiv
