#include "platform/sound/WaveFile.h"

#include <QtEndian>

namespace platform {

std::optional<WaveFile> readWaveFile(const QByteArray &data)
{
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return std::nullopt;
    const auto u16 = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(data.constData() + at);
    };
    const auto u32 = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(data.constData() + at);
    };
    std::optional<WaveFile> format;
    // Chunks of an id and a length, each padded to an even length.
    for (qsizetype at = 12; at + 8 <= data.size();) {
        const QByteArray id = data.mid(at, 4);
        const qsizetype length = u32(at + 4);
        const qsizetype body = at + 8;
        if (length > data.size() - body)
            return std::nullopt;
        if (id == "fmt ") {
            if (length < 16 || u16(body) != 1 || u16(body + 14) != 16 || u16(body + 2) == 0)
                return std::nullopt;
            format = WaveFile{u16(body + 2), int(u32(body + 4)), {}};
        } else if (id == "data") {
            const qsizetype frame = format ? 2 * format->channels : 0;
            if (!format || length < frame)
                return std::nullopt;
            format->samples = data.mid(body, length - length % frame);
            return format;
        }
        at = body + length + length % 2;
    }
    return std::nullopt;
}

} // namespace platform
