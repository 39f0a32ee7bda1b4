// The real nuvel program on a real X desktop (Xvfb, openbox, trayer) and session bus.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool eventually(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return condition();
}

// Windows of Nuvel's that are mapped and titled exactly so.
QStringList visibleWindows(const QString &title)
{
    return run("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"})
        .split('\n', Qt::SkipEmptyParts);
}

bool trayHoldsNuvel()
{
    // trayer's panel window, then the icons it embeds, one level further in.
    const QStringList tree = run("xwininfo", {"-root", "-tree"}).split('\n');
    bool inPanel = false;
    for (const QString &line : tree) {
        if (line.contains("(\"panel\" \"trayer\")"))
            inPanel = true;
        else if (inPanel && line.contains("(\"nuvel\" \"nuvel\")"))
            return true;
    }
    return false;
}

class Nuvel {
public:
    explicit Nuvel(const QString &configHome, const QStringList &arguments = {},
                   const QString &lang = "en_US.UTF-8")
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", configHome);
        environment.insert("LANG", lang);
        environment.remove("LANGUAGE");
        environment.remove("LC_ALL");
        environment.remove("QT_QPA_PLATFORM");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(NUVEL_BINARY, arguments);
        process_.waitForStarted();
    }
    ~Nuvel()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            if (!process_.waitForFinished(5000))
                process_.kill();
            process_.waitForFinished();
        }
    }
    QProcess &process() { return process_; }

private:
    QProcess process_;
};

class AppOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
        ASSERT_TRUE(home_.isValid());
    }
    QString configHome() const { return home_.filePath("config"); }

    QTemporaryDir home_;
};

} // namespace

TEST_F(AppOnDesktop, TheTrayShowsNuvelInEitherLanguage)
{
    for (const char *lang : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
        SCOPED_TRACE(lang);
        Nuvel nuvel(configHome(), {}, lang);
        EXPECT_TRUE(eventually(trayHoldsNuvel));
        EXPECT_EQ(nuvel.process().state(), QProcess::Running);
    }
}

TEST_F(AppOnDesktop, ASecondLaunchHandsOverAndExits)
{
    Nuvel first(configHome());
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    Nuvel second(configHome());
    ASSERT_TRUE(second.process().waitForFinished(10000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST_F(AppOnDesktop, BreatheStartsABreathInTheRunningNuvel)
{
    Nuvel first(configHome());
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    EXPECT_TRUE(visibleWindows("Nuvel").isEmpty());
    Nuvel breathe(configHome(), {"--breathe"});
    ASSERT_TRUE(breathe.process().waitForFinished(10000));
    EXPECT_EQ(breathe.process().exitCode(), 0);
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel").size() == 1; }));
}

TEST_F(AppOnDesktop, BreatheStartsNuvelWhenNoneRuns)
{
    Nuvel nuvel(configHome(), {"--breathe"});
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel").size() == 1; }));
    EXPECT_EQ(nuvel.process().state(), QProcess::Running);
}

TEST_F(AppOnDesktop, TerminationQuitsCleanly)
{
    Nuvel nuvel(configHome());
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    ::kill(pid_t(nuvel.process().processId()), SIGTERM);
    ASSERT_TRUE(nuvel.process().waitForFinished(5000));
    EXPECT_EQ(nuvel.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nuvel.process().exitCode(), 0);
}
