#pragma once

#include "platform/SoundPlayer.h"

#include <QObject>
#include <map>

class QAudioSink;
class QBuffer;

namespace platform {

// Plays the tones shipped in the resources (":/sounds/NAME.wav"), each on an audio sink of
// its own that every play starts afresh.
class QtSoundPlayer final : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    // What each start asks of the sound server: the stream's buffer, in seconds of sound.
    static constexpr double bufferSeconds = 0.15;

    explicit QtSoundPlayer(QObject *parent = nullptr);
    void play(const QString &name, float volume) override;

private:
    struct Tone {
        QBuffer *samples = nullptr;
        QAudioSink *sink = nullptr;
    };
    // None for a tone that is not shipped, or while there is no audio device.
    const Tone *tone(const QString &name);

    std::map<QString, Tone> tones_;
};

} // namespace platform
