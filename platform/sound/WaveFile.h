#pragma once

#include <QByteArray>
#include <optional>

namespace platform {

// A 16-bit PCM WAV file's samples (little-endian, channels interleaved) and their layout:
// the tones Nuvel ships.
struct WaveFile {
    int channels = 0;
    int rate = 0;
    QByteArray samples;
};

// None when `data` is not a 16-bit PCM WAV file with samples.
std::optional<WaveFile> readWaveFile(const QByteArray &data);

} // namespace platform
