// Saves on a full disk, with real files: the settings file and the autostart entry are the
// old one whole or the new one whole after every save, never a mixture or empty, and what
// the model and the window show is what the file holds.
//  - Every byte count: the settings probe runs with a preload that lets the settings or
//    autostart folder take only so many bytes (then writes, or fsync, fail with ENOSPC).
//  - A real full file system: a small tmpfs mounted in a mount namespace of the test's
//    own, with the settings window clicked as the user would (skipped where mounting is
//    not allowed).
#include "app/model/BreathModel.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/settings/ToggleSwitch.h"
#include "app/update/UpdateCenter.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/qt/IniText.h"
#include "support/LaunchEnvironment.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QMap<QString, QString> lines(const QByteArray &output)
{
    QMap<QString, QString> values;
    for (const QString &line : QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts))
        values.insert(line.section('=', 0, 0), line.section('=', 1));
    return values;
}

// One settings probe run over its own configuration folder.
struct ProbeRun {
    QString home;
    std::unique_ptr<QProcess> process;
    QMap<QString, QString> values;
};

enum class FailAt { write, fsync };

// The probe making `change` over a folder that may take `bytes` bytes (none: unlimited);
// `prepare` lays out each run's configuration folder first. Runs eight at a time.
std::vector<ProbeRun> runProbes(const QString &root, const QString &change,
                                const std::vector<std::optional<long long>> &budgets, FailAt at,
                                const QString &faultFolder,
                                const std::function<void(const QString &)> &prepare)
{
    std::vector<ProbeRun> runs(budgets.size());
    constexpr size_t together = 8;
    for (size_t first = 0; first < runs.size(); first += together) {
        const size_t end = std::min(runs.size(), first + together);
        for (size_t i = first; i < end; ++i) {
            ProbeRun &run = runs[i];
            run.home = root + "/run" + QString::number(i);
            prepare(run.home);
            auto environment = launchEnvironment(run.home, "en_US.UTF-8");
            if (budgets[i]) {
                environment.insert("LD_PRELOAD", NUVEL_FULL_DISK_PRELOAD);
                environment.insert("NUVEL_FULL_DISK_DIR",
                                   QFileInfo(run.home + '/' + faultFolder).canonicalFilePath());
                environment.insert("NUVEL_FULL_DISK_BYTES", QString::number(*budgets[i]));
                environment.insert("NUVEL_FULL_DISK_AT", at == FailAt::fsync ? "fsync" : "write");
            }
            run.process = std::make_unique<QProcess>();
            run.process->setProcessEnvironment(environment);
            run.process->start(NUVEL_TEST_PROGRAMS_DIR "/settings_probe", {change});
        }
        for (size_t i = first; i < end; ++i) {
            ProbeRun &run = runs[i];
            EXPECT_TRUE(run.process->waitForFinished(30000));
            EXPECT_EQ(run.process->exitCode(), 0)
                << run.process->readAllStandardError().toStdString();
            run.values = lines(run.process->readAllStandardOutput());
        }
    }
    return runs;
}

// Only the file itself is left in its folder: no temporary file, no lock.
QStringList leftovers(const QString &folder, const QString &name)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    entries.removeAll(name);
    return entries;
}

struct Tally {
    int old = 0;
    int whole = 0;
};

} // namespace

class FullDiskTest : public TestPlatform {};

TEST_F(FullDiskTest, EveryByteCountOfASettingsSaveLeavesAWholeFile)
{
    const QByteArray before = "[General]\nnuvel.skin=amber\nnuvel.theme=light\n";
    const auto prepare = [&](const QString &home) {
        writeFile(home + "/nuvel/nuvel.conf", before);
    };
    const QString root = dir_.filePath("settings");
    // What a save with room to spare writes.
    const auto reference = runProbes(root + "/reference", "soundOn=true", {std::nullopt},
                                     FailAt::write, "nuvel", prepare);
    const QByteArray after = contents(reference[0].home + "/nuvel/nuvel.conf");
    ASSERT_EQ(after, "[General]\nnuvel.skin=amber\nnuvel.soundOn=true\nnuvel.theme=light\n");

    // The save writes the lock (its holder's name) and then the file: every count up to
    // past both.
    std::vector<std::optional<long long>> budgets;
    for (long long bytes = 0; bytes <= after.size() + 200; ++bytes)
        budgets.push_back(bytes);
    for (const FailAt at : {FailAt::write, FailAt::fsync}) {
        SCOPED_TRACE(at == FailAt::write ? "write fails" : "fsync fails");
        const QString atRoot = root + (at == FailAt::write ? "/write" : "/fsync");
        const auto runs = runProbes(atRoot, "soundOn=true", budgets, at, "nuvel", prepare);
        Tally tally;
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE("bytes " + std::to_string(*budgets[i]));
            const QString folder = runs[i].home + "/nuvel";
            const QByteArray now = contents(folder + "/nuvel.conf");
            ASSERT_TRUE(now == before || now == after) << now.toStdString();
            EXPECT_EQ(leftovers(folder, "nuvel.conf"), QStringList());
            // The model holds what the file holds.
            EXPECT_EQ(runs[i].values["soundOn"], now == after ? "true" : "false");
            EXPECT_EQ(runs[i].values["skin"], "amber");
            EXPECT_EQ(runs[i].values["theme"], "light");
            ++(now == after ? tally.whole : tally.old);
        }
        std::cout << "  settings, " << (at == FailAt::write ? "write" : "fsync")
                  << " fails: " << tally.old << " byte counts kept the old file, " << tally.whole
                  << " saved the new one\n";
        EXPECT_GT(tally.old, 0);
        EXPECT_GT(tally.whole, 0);
    }
}

TEST_F(FullDiskTest, EveryByteCountOfAnAutostartSaveLeavesAWholeEntry)
{
    // An entry that starts another program: the switch reads as off until it is replaced.
    const QByteArray other = "[Desktop Entry]\nType=Application\nExec=/opt/old/nuvel\n";
    const QString root = dir_.filePath("autostart");
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over another entry" : "no entry before");
        const QByteArray before = existed ? other : QByteArray();
        const auto prepare = [&](const QString &home) {
            QDir().mkpath(home + "/autostart");
            if (existed)
                writeFile(home + "/autostart/org.nuvel.Nuvel.desktop", other);
        };
        const QString caseRoot = root + (existed ? "/over" : "/fresh");
        const auto reference = runProbes(caseRoot + "/reference", "launchAtLogin=true",
                                         {std::nullopt}, FailAt::write, "autostart", prepare);
        const QByteArray after = contents(reference[0].home + "/autostart/org.nuvel.Nuvel.desktop");
        ASSERT_EQ(reference[0].values["launchAtLogin"], "true");
        ASSERT_TRUE(after.contains("\nExec=\"" NUVEL_TEST_PROGRAMS_DIR "/settings_probe\"\n"));

        std::vector<std::optional<long long>> budgets;
        for (long long bytes = 0; bytes <= after.size() + 1; ++bytes)
            budgets.push_back(bytes);
        for (const FailAt at : {FailAt::write, FailAt::fsync}) {
            SCOPED_TRACE(at == FailAt::write ? "write fails" : "fsync fails");
            const auto runs = runProbes(caseRoot + (at == FailAt::write ? "/write" : "/fsync"),
                                        "launchAtLogin=true", budgets, at, "autostart", prepare);
            Tally tally;
            for (size_t i = 0; i < runs.size(); ++i) {
                SCOPED_TRACE("bytes " + std::to_string(*budgets[i]));
                const QString folder = runs[i].home + "/autostart";
                const QString entry = folder + "/org.nuvel.Nuvel.desktop";
                const QByteArray now = contents(entry);
                ASSERT_TRUE(now == after || (now == before && QFileInfo::exists(entry) == existed))
                    << now.toStdString();
                EXPECT_EQ(leftovers(folder, "org.nuvel.Nuvel.desktop"), QStringList());
                // The switch is on exactly when the entry is Nuvel's, and says why when not.
                EXPECT_EQ(runs[i].values["launchAtLogin"], now == after ? "true" : "false");
                EXPECT_EQ(runs[i].values["loginMessage"].isEmpty(), now == after);
                ++(now == after ? tally.whole : tally.old);
            }
            EXPECT_GT(tally.old, 0);
            EXPECT_GT(tally.whole, 0);
        }
    }
}

// The fault as a user meets it: a small file system with a page or two to spare, and the
// settings window's switches clicked.
class TmpfsTest : public FullDiskTest {
protected:
    void SetUp() override
    {
        FullDiskTest::SetUp();
        config_ = dir_.filePath("config");
        QDir().mkpath(config_);
        // A mount namespace of this process's own: the file system goes with the process.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(config_).constData(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    }

    void TearDown() override
    {
        ::umount2(QFile::encodeName(config_).constData(), MNT_DETACH);
        FullDiskTest::TearDown();
    }

    // Fills the file system, then gives back `pages` pages.
    void leaveFree(int pages)
    {
        const QByteArray filler = QFile::encodeName(config_ + "/filler");
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        const off_t size = ::lseek(fd, 0, SEEK_END);
        ASSERT_EQ(::ftruncate(fd, std::max<off_t>(0, size - off_t(pages) * 4096)), 0);
        ::close(fd);
        struct statvfs free {};
        ::statvfs(QFile::encodeName(config_).constData(), &free);
        ASSERT_EQ(free.f_bavail, fsblkcnt_t(pages));
    }

    QString config_;
};

TEST_F(TmpfsTest, TheWindowShowsTheValueInEffectWithAPageOrTwoFree)
{
    const QByteArray stored = "[General]\nnuvel.skin=amber\nnuvel.theme=light\n";
    writeFile(settingsPath(), stored);
    reopenSettings();
    const QString entryPath = config_ + "/autostart/org.nuvel.Nuvel.desktop";
    QDir().mkpath(QFileInfo(entryPath).absolutePath());
    platform::XdgAutostart autostart("/opt/nuvel/bin/nuvel", entryPath);
    BreathModel model(shortcut_, {preferences(), desktop_, queue_, sounds_, autostart});
    UpdateCenter updates(UpdateLookup::Endpoint{}, https_, browser_, desktop_);
    SettingsView view(model, updates, keyMonitors_);
    view.show();
    SettingsForm *form = view.form();
    platform::IniText ini;

    int saved = 0;
    for (int pages = 0; pages <= 3; ++pages) {
        SCOPED_TRACE("pages free: " + std::to_string(pages));
        leaveFree(pages);
        const QByteArray before = contents(settingsPath());
        const bool wasOn = model.settings().soundOn();
        form->soundSwitch()->click();
        QCoreApplication::processEvents();
        const QByteArray now = contents(settingsPath());
        const auto expected = ini.edit(before, "nuvel.soundOn", !wasOn);
        ASSERT_TRUE(expected);
        ASSERT_TRUE(now == before || now == *expected) << now.toStdString();
        const bool on =
            QSettings(settingsPath(), QSettings::IniFormat).value("nuvel.soundOn").toBool();
        EXPECT_EQ(model.settings().soundOn(), on);
        EXPECT_EQ(form->soundSwitch()->isChecked(), on);
        EXPECT_EQ(QSettings(settingsPath(), QSettings::IniFormat).value("nuvel.skin"), "amber");
        EXPECT_EQ(leftovers(QFileInfo(settingsPath()).path(), "nuvel.conf"), QStringList());
        saved += now != before;

        // The login switch over the same disk: an entry of Nuvel's whole, or none.
        const bool loginWas = model.login().launchAtLoginOn();
        form->loginSwitch()->click();
        QCoreApplication::processEvents();
        const QByteArray entry = contents(entryPath);
        const bool exists = QFileInfo::exists(entryPath);
        if (exists) {
            EXPECT_TRUE(entry.endsWith("X-GNOME-Autostart-enabled=true\n")) << entry.toStdString();
        }
        EXPECT_EQ(model.login().launchAtLoginOn(), exists);
        EXPECT_EQ(form->loginSwitch()->isChecked(), exists);
        EXPECT_EQ(model.login().launchAtLoginMessage().has_value(), exists == loginWas);
        EXPECT_EQ(leftovers(QFileInfo(entryPath).path(), "org.nuvel.Nuvel.desktop"), QStringList());
        // Back to no entry, for the next round.
        if (exists)
            form->loginSwitch()->click();
        QFile::remove(config_ + "/filler");
    }
    // With no page or one (the lock takes it) nothing is saved; with more, it is.
    EXPECT_GT(saved, 0);
    std::cout << "  " << saved << " of 4 rounds saved the sound switch\n";
}
