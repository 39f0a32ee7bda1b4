#include "platform/sound/ModuleSoundPlayer.h"
#include "platform/sound/PulseSoundPlayer.h"
#include "platform/sound/WaveFile.h"
#include "support/PrivateSoundServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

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

int peakOf(const QByteArray &recording)
{
    int peak = 0;
    for (qsizetype i = 0; i + 1 < recording.size(); i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(recording.constData() + i))));
    return peak;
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
            EXPECT_EQ(read->rate, 22050);
        }
    }
    for (const char *name : {"Pop", "Tink"}) {
        QFile file(QStringLiteral(":/sounds/%1.wav").arg(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto read = platform::readWaveFile(file.readAll());
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(read->channels, 1);
        EXPECT_EQ(read->rate, 44100);
    }
}

// On a real sound server every tone of many in quick turns (the 1-second phases of a
// fast rhythm) is heard, each at the volume asked for as a factor of its samples; a tone
// that is not shipped is silence.
TEST(Tones, EveryToneOfManyInQuickTurnsIsHeardAtItsVolume)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.isReady()) << server.failure().toStdString();
    qputenv("PULSE_SERVER", server.pulseServer().toUtf8());
    ASSERT_TRUE(server.startRecording());

    platform::PulseSoundPlayer player;
    constexpr int turns = 24;
    for (int turn = 0; turn < turns; ++turn) {
        player.play(turn % 2 ? "Tink" : "Pop", 0.3f);
        player.play("NoSuchTone", 0.3f);
        QTest::qWait(600);
    }
    const QByteArray recording = server.stopRecording();
    const std::vector<double> onsets = PrivateSoundServer::onsets(recording);
    QStringList heard;
    for (const double at : onsets)
        heard << QString::number(at, 'f', 2);
    EXPECT_EQ(onsets.size(), size_t(turns)) << heard.join(' ').toStdString();
    EXPECT_TRUE(player.canPlay());

    // At full volume the same tones are 1/0.3 times as loud.
    ASSERT_TRUE(server.startRecording());
    for (const char *name : {"Pop", "Tink"}) {
        player.play(name, 1.0f);
        QTest::qWait(600);
    }
    EXPECT_NEAR(double(peakOf(recording)) / peakOf(server.stopRecording()), 0.3, 0.02);
}

// Where no server answers, a tone is silence at once and the player says so; it looks
// again at the next tone, so a server that (re)starts later is heard.
TEST(Tones, WithoutAServerATonesIsSilenceUntilOneComes)
{
    QTemporaryDir nowhere;
    qputenv("PULSE_SERVER", ("unix:" + nowhere.filePath("native")).toUtf8());
    platform::PulseSoundPlayer player;
    int told = 0;
    player.onPlayableChanged([&] { ++told; });
    EXPECT_TRUE(player.canPlay()) << "unknown until asked";
    QElapsedTimer took;
    took.start();
    player.play("Pop", 0.3f);
    EXPECT_LT(took.elapsed(), 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.canPlay(); }, 5000));
    EXPECT_EQ(told, 1);
    player.play("Tink", 0.3f);
    QTest::qWait(200);
    EXPECT_EQ(told, 1) << "told only of a change";

    PrivateSoundServer server;
    ASSERT_TRUE(server.isReady()) << server.failure().toStdString();
    qputenv("PULSE_SERVER", server.pulseServer().toUtf8());
    ASSERT_TRUE(server.startRecording());
    player.play("Pop", 0.3f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.canPlay(); }, 5000));
    QTest::qWait(500);
    EXPECT_EQ(PrivateSoundServer::onsets(server.stopRecording()).size(), 1u);
    EXPECT_EQ(told, 2);
}

// A server that takes the connection and never answers holds up nothing: every tone and
// prepare() return at once, and the tones are silence.
TEST(Tones, AServerThatNeverAnswersHoldsNothingUp)
{
    QTemporaryDir folder;
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(folder.filePath("native")));
    qputenv("PULSE_SERVER", ("unix:" + folder.filePath("native")).toUtf8());
    platform::PulseSoundPlayer player;
    QElapsedTimer took;
    took.start();
    player.prepare();
    for (int i = 0; i < 20; ++i)
        player.play(i % 2 ? "Tink" : "Pop", 0.3f);
    EXPECT_LT(took.elapsed(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mute.hasPendingConnections(); }, 5000));
    EXPECT_TRUE(player.canPlay()) << "not known yet";
}

// The program's player loads the sound module on the first tone, not before, and only
// once; a module that is missing or not one leaves every tone silent. While the desktop
// turns event sounds off, a tone loads nothing and plays nothing.
TEST(Tones, TheModuleIsLoadedOnTheFirstTone)
{
    const QString module = QStringLiteral(NUVEL_SOUND_MODULE);
    const QString moduleName = QFileInfo(module).fileName();
    {
        bool desktopAllows = false;
        platform::ModuleSoundPlayer player(module, [&] { return desktopAllows; });
        player.play("Pop", 0.3f);
        EXPECT_FALSE(mapped(moduleName));
        desktopAllows = true;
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
