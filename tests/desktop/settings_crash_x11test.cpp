// The real nuvel killed with SIGKILL while its settings window is changing a setting,
// again and again: the settings file is always whole, holds the old or the new value, and
// the next launch reads it.
#include "platform/BuildInfo.h"
#include "support/NuvelProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace apptest;

const QString service = QString::fromUtf8(platform::build::appId);

// The name is held by this very process, not by the copy killed a moment before, whose
// connection the bus may not have dropped yet.
bool nuvelOnTheBus(qint64 pid)
{
    const auto owner = QDBusConnection::sessionBus().interface()->servicePid(service);
    return owner.isValid() && qint64(owner.value()) == pid;
}

void activate()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, u'/' + QString(service).replace(u'.', u'/'),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    call << QVariantMap();
    QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

// What a new process makes of the file: its language key, or why it is not sound.
struct Reading {
    bool whole = false;
    QString language;
};

Reading read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    QSettings settings(path, QSettings::IniFormat);
    // Whole: it parses, and it is the file as written in one piece (a header, then lines
    // that each end).
    const bool whole = settings.status() == QSettings::NoError && text.startsWith("[General]\n") &&
                       text.endsWith('\n');
    return {whole, settings.value("nuvel.language").toString()};
}

QString probeLanguage(const QString &configHome)
{
    QProcess probe;
    probe.setProcessEnvironment(launchEnvironment(configHome, "en_US.UTF-8"));
    probe.start(NUVEL_TEST_PROGRAMS_DIR "/model_probe", {});
    probe.waitForFinished(20000);
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n'))
        if (line.startsWith("language="))
            return line.mid(9);
    return "?";
}

} // namespace

TEST(SettingsCrash, KilledWhileChangingSettingsTheFileStaysWhole)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
    QTemporaryDir home;
    const QString configHome = home.filePath("config");
    const QString path = configHome + "/nuvel/nuvel.conf";
    QDir().mkpath(configHome + "/nuvel");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nnuvel.language=en\nnuvel.skin=moss\n");
    }

    constexpr int kills = 50;
    int locksLeft = 0;
    int changesSeen = 0;
    QString before = "en";
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(round);
        auto nuvel = std::make_unique<Nuvel>(desktopEnvironment(configHome), QStringList{});
        const qint64 pid = nuvel->process().processId();
        ASSERT_TRUE(eventually([pid] { return nuvelOnTheBus(pid); }));
        activate();
        // The window is titled in the language the last round left behind.
        QString window;
        ASSERT_TRUE(eventually([&] {
            const QStringList found = visibleWindows({"Nuvel", "澄息"});
            window = found.value(0);
            return !window.isEmpty();
        }));
        run("xdotool", {"windowactivate", "--sync", window, "key", "ctrl+comma"});
        ASSERT_TRUE(eventually([] {
            return !visibleWindows({"Nuvel Settings", "澄息设置"}).isEmpty();
        }));
        // One Tab from the window's first control reaches the language picker; then
        // each arrow key picks the next or the previous language, saved at once.
        QStringList presses = {"key", "--delay", "15", "Tab"};
        for (int i = 0; i < 8; ++i)
            presses << "Up"
                    << "Down";
        QProcess keys;
        keys.start("xdotool", presses);
        QThread::msleep(60 + QRandomGenerator::global()->bounded(250));
        ASSERT_EQ(nuvel->process().state(), QProcess::Running) << "nuvel ended by itself";
        ::kill(pid_t(pid), SIGKILL);
        nuvel->process().waitForFinished();
        keys.waitForFinished();
        nuvel.reset();

        if (QFile::exists(path + ".lock"))
            ++locksLeft;
        const Reading after = read(path);
        EXPECT_TRUE(after.whole) << [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll().toStdString();
        }();
        // Each key changes the language by one place, so the file holds a language
        // that is one of the three, and the skin no key touched.
        EXPECT_TRUE(after.language == "" || after.language == "zh" || after.language == "en")
            << after.language.toStdString();
        EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("nuvel.skin").toString(), "moss");
        const QString next = probeLanguage(configHome);
        EXPECT_EQ(next, after.language.isEmpty() ? "system" : after.language);
        if (after.language != before)
            ++changesSeen;
        before = after.language;
    }
    std::cout << "  " << kills << " kills in " << clock.elapsed() << " ms; " << locksLeft
              << " left nuvel.conf.lock behind; the saved language differed from the one "
                 "before in "
              << changesSeen << " rounds\n";
    // The kills did land in the middle of changes.
    EXPECT_GT(changesSeen, 0);
}
