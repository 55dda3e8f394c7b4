/*
 * Picks the first player from a list that is found on the PATH and starts it detached, passing
 * "--" and then the file's absolute path.
 */
#include "platform/sound_player.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kiv {

QStringList SoundPlayer::DefaultPlayers()
{
    return {QStringLiteral("pw-play"), QStringLiteral("paplay"), QStringLiteral("aplay")};
}

SoundPlayer::SoundPlayer(QStringList players) : players_(std::move(players)) {}

QString SoundPlayer::PlayerProgram() const
{
    for (const QString& player : players_) {
        // The PATH is searched again on each call, so a player installed later is found.
        const QString program = QStandardPaths::findExecutable(player);
        if (!program.isEmpty())
            return program;
    }
    return QString();
}

bool SoundPlayer::Play(const QString& file) const
{
    const QFileInfo info(file);
    // Directories and missing files are refused before any process is started.
    if (!info.isFile())
        return false;
    const QString program = PlayerProgram();
    if (program.isEmpty())
        return false;
    // "--" keeps a file name that starts with "-" from being read as an option.
    return QProcess::startDetached(program, {QStringLiteral("--"), info.absoluteFilePath()});
}

}  // namespace kiv
