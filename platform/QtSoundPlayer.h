#pragma once

#include "platform/SoundPlayer.h"

#include <QObject>
#include <map>

class QSoundEffect;

namespace platform {

// Plays the tones shipped in the resources (":/sounds/NAME.wav") with QSoundEffect.
class QtSoundPlayer final : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    explicit QtSoundPlayer(QObject *parent = nullptr);
    void play(const QString &name, float volume) override;

private:
    std::map<QString, QSoundEffect *> effects_;
};

} // namespace platform
