#include "platform/ModuleSoundPlayer.h"
#include "platform/QtSoundPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace {

struct Wave {
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    double seconds = 0;
    double peak = 0;
};

// Reads the canonical 44-byte-header PCM WAV the tone generator writes.
Wave readWave(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray data = file.readAll();
    Wave wave;
    if (data.size() < 44 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return wave;
    std::memcpy(&wave.channels, data.constData() + 22, 2);
    std::memcpy(&wave.rate, data.constData() + 24, 4);
    std::memcpy(&wave.bits, data.constData() + 34, 2);
    const qsizetype samples = (data.size() - 44) / 2;
    wave.seconds = double(samples) / wave.rate;
    for (qsizetype i = 0; i < samples; ++i) {
        std::int16_t sample = 0;
        std::memcpy(&sample, data.constData() + 44 + 2 * i, 2);
        wave.peak = std::max(wave.peak, std::abs(sample / 32768.0));
    }
    return wave;
}

// Whether a shared object of this file name is mapped into this process.
bool mapped(const QString &fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    return maps.readAll().contains(('/' + fileName).toUtf8());
}

} // namespace

TEST(Tones, BothAreShippedShortAndQuiet)
{
    for (const char *name : {"Pop", "Tink"}) {
        SCOPED_TRACE(name);
        const Wave wave = readWave(QStringLiteral(":/sounds/%1.wav").arg(name));
        EXPECT_EQ(wave.channels, 1);
        EXPECT_EQ(wave.rate, 44100u);
        EXPECT_EQ(wave.bits, 16);
        EXPECT_GT(wave.seconds, 0.1);
        EXPECT_LT(wave.seconds, 0.5);
        EXPECT_GT(wave.peak, 0.2);
        EXPECT_LT(wave.peak, 0.6);
    }
}

// The player keeps one effect per tone: the right file, at the volume last asked for, and
// a tone that is not shipped is silence, not an effect. (With no audio device here, what
// reaches the speaker is not observable; the breath's tones, their volume and how often
// they play are checked on the model with a recording player.)
TEST(Tones, EachToneIsLoadedOnceAndPlaysAtTheVolumeAskedFor)
{
    platform::QtSoundPlayer player;
    for (int i = 0; i < 6; ++i) {
        player.play("Pop", 0.3f);
        player.play("Tink", 0.3f);
    }
    player.play("NoSuchTone", 0.3f);
    player.play("Tink", 0.5f);

    std::map<QString, float> effects;
    for (const QSoundEffect *effect : player.findChildren<QSoundEffect *>())
        effects.emplace(effect->source().toString(), effect->volume());
    EXPECT_EQ(effects, (std::map<QString, float>{{"qrc:/sounds/Pop.wav", 0.3f},
                                                 {"qrc:/sounds/Tink.wav", 0.5f}}));
}

// The program's player loads the sound module on the first tone, not before, and only
// once; a module that is missing or not one leaves every tone silent.
TEST(Tones, TheModuleIsLoadedOnTheFirstTone)
{
    const QString module = QStringLiteral(NUVEL_SOUND_MODULE);
    const QString moduleName = QFileInfo(module).fileName();
    {
        platform::ModuleSoundPlayer player(module);
        EXPECT_FALSE(mapped(moduleName));
        player.play("Pop", 0.3f);
        EXPECT_TRUE(mapped(moduleName));
        player.play("Tink", 0.3f);
    }
    for (const QString &broken : {QStringLiteral("/nonexistent/nuvel-sound.so"),
                                  QStringLiteral(NUVEL_SOURCE_DIR "/data/sounds/Pop.wav")}) {
        SCOPED_TRACE(broken.toStdString());
        platform::ModuleSoundPlayer player(broken);
        player.play("Pop", 0.3f);
        player.play("Pop", 0.3f);
    }
}
