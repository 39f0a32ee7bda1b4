#include "platform/QtSoundPlayer.h"

#include "platform/WaveFile.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>

namespace platform {

QtSoundPlayer::QtSoundPlayer(QObject *parent)
    : QObject(parent)
{
}

const QtSoundPlayer::Tone *QtSoundPlayer::tone(const QString &name)
{
    if (const auto found = tones_.find(name); found != tones_.end())
        return &found->second;
    QFile file(QStringLiteral(":/sounds/%1.wav").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const std::optional<WaveFile> wave = readWaveFile(file.readAll());
    // Without a device (no sound server yet) the next tone looks again.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!wave || device.isNull())
        return nullptr;
    Tone tone;
    tone.samples = new QBuffer(this);
    tone.samples->setData(wave->samples);
    tone.sink = new QAudioSink(device, wave->format, this);
    // At the end of the samples the sink closes its stream; nothing is held open between
    // tones.
    connect(tone.sink, &QAudioSink::stateChanged, this,
            [sink = tone.sink, samples = tone.samples](QAudio::State state) {
                if (state == QAudio::IdleState && samples->atEnd())
                    sink->stop();
            });
    return &tones_.emplace(name, tone).first->second;
}

void QtSoundPlayer::play(const QString &name, float volume)
{
    const Tone *found = tone(name);
    if (!found)
        return;
    QAudioSink &sink = *found->sink;
    sink.stop();
    found->samples->close();
    found->samples->open(QIODevice::ReadOnly);
    // Asked for on every start: the sink would otherwise ask for the buffer the server
    // answered last time, and a server that answers with less than it is asked for (the
    // PipeWire pulse server gives about three quarters) shrinks it at each tone until it
    // no longer holds one 20 ms feed and the sound stops for good.
    sink.setBufferSize(sink.format().bytesForDuration(qint64(bufferSeconds * 1e6)));
    sink.setVolume(volume);
    sink.start(found->samples);
}

} // namespace platform
