#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// Plays sound files through the desktop's command-line player, without waiting for the sound
// to end. The file is handed over as one argument, never through a shell.
class SoundPlayer {
public:
    // Players tried in this order; the first one found on the PATH is used.
    static QStringList DefaultPlayers();

    explicit SoundPlayer(QStringList players = DefaultPlayers());

    // Starts playing; false when the file does not exist or no player can be started.
    bool Play(const QString& file) const;

    // The player that would be used; empty when none is installed.
    QString PlayerProgram() const;

private:
    QStringList players_;
};

}  // namespace kiv
