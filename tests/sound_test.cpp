#include "platform/ModuleSoundPlayer.h"
#include "platform/QtSoundPlayer.h"
#include "platform/WaveFile.h"
#include "support/PrivateSoundServer.h"

#include <QAudioSink>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>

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

// The shipped tones are read as they are; what is not a 16-bit PCM WAV with samples is no
// tone.
TEST(Tones, OnlyWholeSixteenBitPcmWavesAreRead)
{
    const auto chunk = [](const QByteArray &id, const QByteArray &body) {
        QByteArray bytes = id;
        const quint32 length = quint32(body.size());
        bytes.append(reinterpret_cast<const char *>(&length), 4).append(body);
        return body.size() % 2 ? bytes.append('\0') : bytes;
    };
    const auto fmt = [&](quint16 tag, quint16 channels, quint16 bits) {
        QByteArray body(16, '\0');
        const quint32 rate = 22050;
        std::memcpy(body.data(), &tag, 2);
        std::memcpy(body.data() + 2, &channels, 2);
        std::memcpy(body.data() + 4, &rate, 4);
        std::memcpy(body.data() + 14, &bits, 2);
        return chunk("fmt ", body);
    };
    const auto wave = [&](const QByteArray &chunks) { return "RIFF....WAVE" + chunks; };
    const QByteArray samples("\1\2\3\4\5\6", 6);
    struct Case {
        const char *what;
        QByteArray file;
        qsizetype samples; // -1: no tone
    };
    for (const Case &c : {
             Case{"plain", wave(fmt(1, 1, 16) + chunk("data", samples)), 6},
             Case{"a chunk of odd length before the samples",
                  wave(fmt(1, 2, 16) + chunk("LIST", "abc") + chunk("data", samples)), 4},
             Case{"samples cut short", wave(fmt(1, 1, 16) + chunk("data", samples)).chopped(2), -1},
             Case{"floating point", wave(fmt(3, 1, 16) + chunk("data", samples)), -1},
             Case{"8-bit", wave(fmt(1, 1, 8) + chunk("data", samples)), -1},
             Case{"samples before their format", wave(chunk("data", samples) + fmt(1, 1, 16)), -1},
             Case{"no samples", wave(fmt(1, 1, 16)), -1},
             Case{"not a WAV", "RIFF....AVI " + chunk("data", samples), -1},
         }) {
        SCOPED_TRACE(c.what);
        const auto read = platform::readWaveFile(c.file);
        ASSERT_EQ(read.has_value(), c.samples >= 0);
        if (read) {
            EXPECT_EQ(read->samples.size(), c.samples);
            EXPECT_EQ(read->format.sampleRate(), 22050);
            EXPECT_EQ(read->format.sampleFormat(), QAudioFormat::Int16);
        }
    }
    for (const char *name : {"Pop", "Tink"}) {
        QFile file(QStringLiteral(":/sounds/%1.wav").arg(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto read = platform::readWaveFile(file.readAll());
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(read->format.channelCount(), 1);
        EXPECT_EQ(read->format.sampleRate(), 44100);
    }
}

// On a real sound server, tone after tone in quick turns (the 1-second phases of a fast
// rhythm) is each heard: every start asks for the same buffer, where the server's last
// answer, smaller each time on PipeWire, used to starve the sound after some eight tones.
// A tone that is not shipped is silence.
TEST(Tones, EveryToneOfManyInQuickTurnsIsHeard)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.isReady()) << server.failure().toStdString();
    qputenv("PULSE_SERVER", server.pulseServer().toUtf8());
    ASSERT_TRUE(server.startRecording());

    platform::QtSoundPlayer player;
    constexpr int turns = 24;
    std::map<QAudioSink *, std::set<qsizetype>> buffers;
    for (int turn = 0; turn < turns; ++turn) {
        player.play(turn % 2 ? "Tink" : "Pop", 0.3f);
        player.play("NoSuchTone", 0.3f);
        QTest::qWait(600);
        for (QAudioSink *sink : player.findChildren<QAudioSink *>())
            buffers[sink].insert(sink->bufferSize());
    }
    const std::vector<double> onsets = PrivateSoundServer::onsets(server.stopRecording());

    ASSERT_EQ(buffers.size(), 2u) << "one sink for each shipped tone";
    for (const auto &[sink, sizes] : buffers) {
        EXPECT_EQ(sizes.size(), 1u) << "the buffer changed between starts";
        EXPECT_FLOAT_EQ(sink->volume(), 0.3f);
    }
    QStringList heard;
    for (const double at : onsets)
        heard << QString::number(at, 'f', 2);
    EXPECT_EQ(onsets.size(), size_t(turns)) << heard.join(' ').toStdString();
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

// Whether a tone can sound is answered without loading the module: a missing file at once,
// one that does not load once it was tried (a tone, or prepare() when the sound is turned
// on); the shipped one can.
TEST(Tones, ThePlayerSaysWhetherAToneCanSound)
{
    const struct Case {
        QString module;
        bool before;
        bool after;
    } cases[] = {
        {QStringLiteral(NUVEL_SOUND_MODULE), true, true},
        {QStringLiteral("/nonexistent/nuvel-sound.so"), false, false},
        {QStringLiteral(NUVEL_SOURCE_DIR "/data/sounds/Pop.wav"), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module.toStdString());
        platform::ModuleSoundPlayer player(c.module);
        EXPECT_EQ(player.canPlay(), c.before);
        player.prepare();
        EXPECT_EQ(player.canPlay(), c.after);
        player.play("Pop", 0.3f);
        EXPECT_EQ(player.canPlay(), c.after);
    }
    // The lookup the program makes finds none beside this test program.
    EXPECT_FALSE(platform::ModuleSoundPlayer().canPlay());
}
