// Settings files that cannot be read or written, and lock files left behind by a crash,
// against the real store on the real file system.
#include "app/model/BreathModel.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/settings/SkinPicker.h"
#include "app/settings/ToggleSwitch.h"
#include "app/update/UpdateCenter.h"
#include "platform/qt/IniPreferenceStore.h"
#include "support/LaunchEnvironment.h"
#include "support/TestPlatform.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <csignal>
#include <iostream>

namespace {

const QByteArray storedSettings = "[General]\n"
                                  "nuvel.soundOn=false\n"
                                  "nuvel.skin=amber\n"
                                  "nuvel.theme=light\n"
                                  "nuvel.language=en\n";

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pid of a process that has just ended, as a crashed Nuvel's would be.
qint64 deadPid()
{
    QProcess sleeper;
    sleeper.start("sleep", {"30"});
    sleeper.waitForStarted();
    const qint64 pid = sleeper.processId();
    sleeper.kill();
    sleeper.waitForFinished();
    return pid;
}

// Runs the settings probe as the unprivileged user "nobody", so the file system's
// permissions hold (they do not for root), making the given changes through the model.
QMap<QString, QString> probeAsNobody(const QString &home, const QStringList &changes)
{
    QProcess probe;
    auto environment = launchEnvironment(home + "/config", "en_US.UTF-8");
    environment.insert("HOME", home);
    environment.remove("XDG_RUNTIME_DIR");
    probe.setProcessEnvironment(environment);
    probe.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                                       NUVEL_TEST_PROGRAMS_DIR "/settings_probe"} +
                               changes);
    EXPECT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    QMap<QString, QString> values;
    for (const QString &line :
         QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        values.insert(line.section('=', 0, 0), line.section('=', 1));
    return values;
}

void setMode(const QString &path, QFile::Permissions permissions)
{
    ASSERT_TRUE(QFile::setPermissions(path, permissions)) << path.toStdString();
}

constexpr QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr QFile::Permissions everyone =
    readOnly | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

} // namespace

class SettingsFaultsTest : public TestPlatform {};

// Whatever a crash leaves as nuvel.conf.lock, the next save goes through at once: a lock
// naming a process that is gone is stale for Qt itself; one that a kill cut short before
// it was filled in is cleared by the store (Qt would wait half a minute for it).
TEST_F(SettingsFaultsTest, AStaleLockNeverHoldsUpASave)
{
    const QString lockPath = settingsPath() + ".lock";
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const struct {
        const char *name;
        QByteArray lock;
    } cases[] = {
        {"left by a killed Nuvel", QByteArray::number(deadPid()) + "\nnuvel\n" + host + "\n"},
        {"created but never filled in", ""},
        {"cut off in its first line", "12"},
        {"not a lock at all", "\xff\xfe garbage\n"},
    };
    writeSettingsFile(storedSettings);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(c.lock);
        lock.flush();
        // Written by the launch before this one.
        lock.setFileTime(QDateTime::currentDateTime().addSecs(-2),
                         QFileDevice::FileModificationTime);
        lock.close();

        platform::IniPreferenceStore store(settingsPath());
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(store.setText("nuvel.skin", "moss"));
        const qint64 took = clock.elapsed();
        std::cout << "  save past a stale lock " << c.name << ": " << took << " ms\n";
        // Qt's own wait for a lock it cannot judge is 30 s.
        EXPECT_LT(took, 5000);
        EXPECT_FALSE(QFile::exists(lockPath));
        EXPECT_TRUE(contents(settingsPath()).contains("nuvel.skin=moss"));
        EXPECT_TRUE(store.setText("nuvel.skin", "amber"));
    }
}

// A kill in the middle of a save leaves its temporary file beside the settings: the next
// save clears it, and leaves files that only look alike.
TEST_F(SettingsFaultsTest, TheNextSaveClearsATemporaryFileAKillLeft)
{
    writeSettingsFile(storedSettings);
    const QString folder = QFileInfo(settingsPath()).absolutePath();
    for (const char *name : {".nuvel.conf.a1B2c3", ".nuvel.conf.old", "nuvel.conf.x1y2z3"}) {
        QFile file(folder + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nnuvel.sk");
    }
    platform::IniPreferenceStore store(settingsPath());
    EXPECT_TRUE(store.setText("nuvel.skin", "moss"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".nuvel.conf.old", "nuvel.conf", "nuvel.conf.x1y2z3"}));
}

// A settings file this user may not read, a settings folder and a parent folder it may
// not write: Nuvel starts, every change is refused without a crash, the model keeps the
// value in effect, and the file is left exactly as it was.
// A hand edit that left a line the INI reader cannot parse: the save goes through and is
// reported as saved, and every key the file holds stays, in its own group too.
TEST_F(SettingsFaultsTest, ASaveOverALineThatDoesNotParseIsKept)
{
    QDir().mkpath(QFileInfo(settingsPath()).path());
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nnuvel.skin=amber\nnot a setting]\n[Other]\nnuvel.theme=dark\n");
    }
    platform::IniPreferenceStore store(settingsPath());
    EXPECT_TRUE(store.setBool("nuvel.soundOn", true));
    EXPECT_TRUE(store.boolValue("nuvel.soundOn"));
    EXPECT_TRUE(store.setText("nuvel.language", "zh"));

    const platform::IniPreferenceStore again(settingsPath());
    EXPECT_TRUE(again.boolValue("nuvel.soundOn"));
    EXPECT_EQ(again.textValue("nuvel.language"), "zh");
    EXPECT_EQ(again.textValue("nuvel.skin"), "amber");
    EXPECT_EQ(again.textValue("Other/nuvel.theme"), "dark");
}

TEST_F(SettingsFaultsTest, FilesThatCannotBeReadOrWrittenLoseNothing)
{
    const QString home = dir_.path();
    const QString config = home + "/config";
    const QString folder = config + "/nuvel";
    const QStringList changes = {"soundOn=true", "skin=moss", "theme=dark", "language=zh"};
    const QMap<QString, QString> defaults = {
        {"soundOn", "false"}, {"skin", "teal"}, {"theme", "system"}, {"language", "system"}};
    const QMap<QString, QString> stored = {
        {"soundOn", "false"}, {"skin", "amber"}, {"theme", "light"}, {"language", "en"}};
    setMode(home, everyone);

    const struct {
        const char *name;
        std::function<void()> prepare;
        QMap<QString, QString> inEffect;
    } cases[] = {
        {"an unreadable settings file in a writable folder",
         [&] {
             writeSettingsFile(storedSettings);
             setMode(config, everyone);
             setMode(folder, everyone);
             setMode(settingsPath(), QFile::ReadOwner | QFile::WriteOwner);
         },
         defaults},
        {"a writable file in a read-only settings folder",
         [&] {
             writeSettingsFile(storedSettings);
             setMode(config, everyone);
             setMode(folder, readOnly);
             setMode(settingsPath(), everyone);
         },
         stored},
        {"a read-only parent folder and no settings folder yet",
         [&] {
             QDir(folder).removeRecursively();
             QDir().mkpath(config);
             setMode(config, readOnly);
         },
         defaults},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const QByteArray before = contents(settingsPath());
        EXPECT_EQ(probeAsNobody(home, changes), c.inEffect);
        EXPECT_EQ(contents(settingsPath()), before);
        // And once it may write again, the same changes are kept.
        setMode(config, everyone);
        if (QFileInfo::exists(folder))
            setMode(folder, everyone);
        if (QFileInfo::exists(settingsPath()))
            setMode(settingsPath(), everyone);
        EXPECT_EQ(
            probeAsNobody(home, changes),
            (QMap<QString, QString>{
                {"soundOn", "true"}, {"skin", "moss"}, {"theme", "dark"}, {"language", "zh"}}));
        QDir(folder).removeRecursively();
    }
}

// The settings window over a folder that cannot be written: the switch and the pickers
// go back to the value in effect instead of showing a change that was not kept.
TEST_F(SettingsFaultsTest, TheSettingsWindowShowsTheValueInEffect)
{
    writeSettingsFile(storedSettings);
    reopenSettings();
    // The folder becomes a file: nothing can be written any more, and the store still
    // holds what it read.
    const QString folder = QFileInfo(settingsPath()).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    BreathModel model(shortcut_, modelServices());
    fakes::HttpsClient https;
    fakes::Browser browser;
    UpdateCenter updates(UpdateLookup::Endpoint{}, https, browser, desktop_);
    SettingsView view(model, updates, keyMonitors_);
    view.show();
    SettingsForm *form = view.form();
    EXPECT_FALSE(form->soundSwitch()->isChecked());
    form->soundSwitch()->click();
    form->skinPicker()->swatch(BreathSkin::moss)->click();
    emit form->themePicker()->activated(int(ThemeChoice::dark));
    emit form->languagePicker()->activated(int(LanguageChoice::zh));
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.settings().soundOn());
    EXPECT_FALSE(form->soundSwitch()->isChecked());
    EXPECT_EQ(model.settings().skin(), BreathSkin::amber);
    EXPECT_EQ(model.settings().theme(), ThemeChoice::light);
    EXPECT_EQ(form->themePicker()->currentIndex(), int(ThemeChoice::light));
    EXPECT_EQ(model.settings().languageChoice(), LanguageChoice::en);
    EXPECT_EQ(form->languagePicker()->currentIndex(), int(LanguageChoice::en));
}
