// The real nuvel program on a sound server of the test's own: breaths ended with Esc at
// random moments (some 0.1 s into a tone), a whole breath of 1-second phases, then part of
// a Calm breath, and every tone the program played is heard on the null sink.
#include "support/NuvelProcess.h"
#include "support/PrivateSoundServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace apptest;

// The breath-timing log's lines so far: ("tone", 0) or a phase with its time in the breath.
std::vector<std::pair<QString, double>> readLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(
        QStringLiteral("^nuvel\\.breath\\.timing: (\\w+) ([\\d.]+)?"));
    std::vector<std::pair<QString, double>> entries;
    for (const QByteArray &raw : file.readAll().split('\n'))
        if (const auto match = line.match(QString::fromUtf8(raw)); match.hasMatch())
            entries.emplace_back(match.captured(1), match.captured(2).toDouble());
    return entries;
}

long count(const QString &path, const QString &what)
{
    const auto entries = readLog(path);
    return std::count_if(entries.begin(), entries.end(),
                         [&](const auto &entry) { return entry.first == what; });
}

void writeSettings(const QString &configHome, const QByteArray &rhythm)
{
    QFile settings(configHome + "/nuvel/nuvel.conf");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nnuvel.soundOn=true\n" + rhythm);
}

} // namespace

TEST(TonesOnASoundServer, EveryToneIsHeardAfterHaltsAndFastPhases)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
    PrivateSoundServer server;
    ASSERT_TRUE(server.isReady()) << server.failure().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString configHome = home.filePath("config");
    ASSERT_TRUE(QDir().mkpath(configHome + "/nuvel"));
    writeSettings(configHome, "nuvel.rhythm=custom\nnuvel.rhythmCustom=\"1,0,1,0\"\n");
    const QString logPath = home.filePath("timing.log");
    QProcessEnvironment environment = desktopEnvironment(configHome);
    environment.insert("QT_LOGGING_RULES", "nuvel.breath.timing.debug=true");
    environment.insert("PULSE_SERVER", server.pulseServer());
    Nuvel nuvel(environment, {}, {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", NUVEL_BINARY, logPath});
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    ASSERT_TRUE(server.startRecording());

    const auto breathe = [&] {
        Nuvel command(configHome, {"--breathe"});
        ASSERT_TRUE(command.process().waitForFinished(10000));
    };
    const auto tones = [&] { return count(logPath, "tone"); };
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int breath = 0; breath < 10; ++breath) {
        SCOPED_TRACE("halted breath " + std::to_string(breath));
        const long before = tones();
        breathe();
        if (breath % 2 == 0) {
            // 0.1 s into its first, second or third tone.
            const long tone = before + std::uniform_int_distribution<long>(1, 3)(random);
            ASSERT_TRUE(eventually([&] { return tones() >= tone; }, 6000));
            QThread::msleep(100);
        } else {
            ASSERT_TRUE(eventually([&] { return tones() > before; }));
            QThread::msleep(std::uniform_int_distribution<unsigned>(0, 2500)(random));
        }
        run("xdotool", {"key", "Escape"});
        ASSERT_TRUE(eventually([&] { return visibleWindows("Nuvel").isEmpty(); }));
        QThread::msleep(600);
    }
    // A whole breath of one-second phases: sixty tones.
    const long hiddenBefore = count(logPath, "hidden");
    breathe();
    ASSERT_TRUE(eventually([&] { return count(logPath, "hidden") > hiddenBefore; }, 70000));
    // Calm again, as the settings window would write it; its first four tones.
    writeSettings(configHome, {});
    QThread::msleep(1000);
    const long beforeCalm = tones();
    breathe();
    ASSERT_TRUE(eventually([&] { return tones() >= beforeCalm + 4; }, 20000));
    QThread::msleep(1000);
    run("xdotool", {"key", "Escape"});
    const std::vector<double> onsets = PrivateSoundServer::onsets(server.stopRecording());

    const auto entries = readLog(logPath);
    const long played = tones();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const auto &e) { return e.first == "inhale" && e.second < 100; }),
              12)
        << "each breath a new one";
    EXPECT_GT(played, 10 + 60 + 4);
    QStringList heard;
    for (const double at : onsets)
        heard << QString::number(at, 'f', 2);
    EXPECT_EQ(long(onsets.size()), played) << heard.join(' ').toStdString();
}
