#pragma once

#include <QByteArray>
#include <QString>

namespace kiv {

// The program's own new-mail sound: a short rising two-note chime as a 16-bit mono WAVE file.
QByteArray NewMailSoundWave();

// The built-in sound as a file in `folder` (written there unless it is there already), for players
// that take a file; empty when it cannot be written.
QString NewMailSoundFile(const QString& folder);

}  // namespace kiv
