#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <optional>

namespace platform {

// A 16-bit PCM WAV file's samples and their format: the tones Nuvel ships.
struct WaveFile {
    QAudioFormat format;
    QByteArray samples;
};

// None when `data` is not a 16-bit PCM WAV file with samples.
std::optional<WaveFile> readWaveFile(const QByteArray &data);

} // namespace platform
