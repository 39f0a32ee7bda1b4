// The real nuvel program stopped mid-breath (SIGSTOP, as a debugger or a swapping machine
// stops it) and continued: the breath goes on as after a pause, with no burst of the
// phases the stop covered. Seen through the program's own breath-timing log.
#include "support/NuvelProcess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace apptest;

// One line of the breath-timing log: a phase change with its time since the breath
// began, a tone, or a stall with how late it woke the breath.
struct Entry {
    QString what;
    double ms = 0;
};

std::vector<Entry> readLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(
        QStringLiteral("^nuvel\\.breath\\.timing: (\\w+) ([\\d.]+|\\w+)"));
    std::vector<Entry> entries;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(raw));
        if (!match.hasMatch())
            continue;
        if (match.captured(1) == QLatin1String("tone"))
            entries.push_back({QStringLiteral("tone"), 0});
        else
            entries.push_back({match.captured(1), match.captured(2).toDouble()});
    }
    return entries;
}

bool isPhase(const Entry &entry)
{
    return entry.what == QLatin1String("inhale") || entry.what == QLatin1String("exhale");
}

} // namespace

TEST(BreathStall, AStoppedProcessPausesTheBreathInsteadOfReplayingIt)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString configHome = home.filePath("config");
    ASSERT_TRUE(QDir().mkpath(configHome + "/nuvel"));
    {
        // One-second phases: a five-second stop covers five of them.
        QFile settings(configHome + "/nuvel/nuvel.conf");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nnuvel.soundOn=true\nnuvel.rhythm=custom\n"
                       "nuvel.rhythmCustom=\"1,0,1,0\"\n");
    }
    const QString logPath = home.filePath("timing.log");
    QProcessEnvironment environment = desktopEnvironment(configHome);
    environment.insert("QT_LOGGING_RULES", "nuvel.breath.timing.debug=true");
    // The log goes to a file the test reads while the program runs.
    Nuvel nuvel(environment, {}, {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", NUVEL_BINARY, logPath});
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    Nuvel breathe(configHome, {"--breathe"});
    ASSERT_TRUE(breathe.process().waitForFinished(10000));
    const auto phases = [&] {
        const std::vector<Entry> entries = readLog(logPath);
        return std::count_if(entries.begin(), entries.end(), isPhase);
    };
    ASSERT_TRUE(eventually([&] { return phases() >= 2; }));

    const pid_t pid = pid_t(nuvel.process().processId());
    QThread::msleep(300);
    ::kill(pid, SIGSTOP);
    QThread::sleep(5);
    const long before = phases();
    ::kill(pid, SIGCONT);
    // The wake-up and two more phases after it.
    ASSERT_TRUE(eventually([&] { return phases() >= before + 3; }));

    const std::vector<Entry> entries = readLog(logPath);
    const auto stall = std::find_if(entries.begin(), entries.end(),
                                    [](const Entry &e) { return e.what == "stalled"; });
    EXPECT_TRUE(stall != entries.end() && stall->ms > 3500) << "the wake-up was taken for a stall";
    // The phase changes, and for each tone the time of the change it came with.
    std::vector<Entry> changes;
    std::vector<double> tones;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->what == "tone") {
            ASSERT_TRUE(entry != entries.begin() && isPhase(*(entry - 1)))
                << "each tone right after its own phase's change";
            tones.push_back((entry - 1)->ms);
        } else if (isPhase(*entry)) {
            changes.push_back(*entry);
        }
    }
    EXPECT_EQ(tones.size(), changes.size()) << "one tone for each phase";
    ASSERT_GT(changes.size(), size_t(before + 1));
    for (size_t i = 1; i < changes.size(); ++i) {
        SCOPED_TRACE(
            QStringLiteral("%1 at %2 ms").arg(changes[i].what).arg(changes[i].ms).toStdString());
        EXPECT_NE(changes[i].what, changes[i - 1].what) << "a phase written twice";
        // Each phase keeps most of its second: no burst.
        EXPECT_GT(changes[i].ms - changes[i - 1].ms, 700);
    }
    // The change the wake-up made came once, with one tone, and the phase it began is a
    // whole one: the rest of the breath moved by the stop.
    const double woke = changes[size_t(before)].ms;
    EXPECT_GT(woke - changes[size_t(before) - 1].ms, 4500);
    EXPECT_EQ(std::count_if(tones.begin(), tones.end(),
                            [&](double at) { return at >= woke && at < woke + 500; }),
              1);
    EXPECT_NEAR(changes[size_t(before) + 1].ms - woke, 1000, 250);
}
