#include "support/TestPlatform.h"

#include "platform/IniPreferenceStore.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void TestPlatform::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    reopenSettings();
    auto desktop = std::make_unique<fakes::Desktop>();
    desktop_ = desktop.get();
    platform::install(std::move(desktop));
    auto queue = std::make_unique<fakes::VirtualQueue>();
    queue_ = queue.get();
    platform::install(std::unique_ptr<platform::MainQueue>(std::move(queue)));
    auto sounds = std::make_unique<fakes::SoundRecorder>();
    sounds_ = sounds.get();
    platform::install(std::unique_ptr<platform::SoundPlayer>(std::move(sounds)));
    auto login = std::make_unique<fakes::LoginItems>();
    loginItems_ = login.get();
    platform::install(std::unique_ptr<platform::LoginItems>(std::move(login)));
    auto layout = std::make_unique<fakes::KeyboardLayout>();
    layout_ = layout.get();
    platform::install(std::unique_ptr<platform::KeyboardLayout>(std::move(layout)));
}

void TestPlatform::TearDown()
{
    // Drop the fakes so nothing outlives the fixture that owns its expectations.
    platform::install(std::unique_ptr<platform::MainQueue>());
    platform::install(std::unique_ptr<platform::SoundPlayer>());
}

QString TestPlatform::settingsPath() const
{
    return dir_.filePath(QStringLiteral("config/nuvel/nuvel.conf"));
}

void TestPlatform::reopenSettings()
{
    platform::install(std::unique_ptr<platform::PreferenceStore>(
        std::make_unique<platform::IniPreferenceStore>(settingsPath())));
}

QString TestPlatform::settingsFileText() const
{
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void TestPlatform::writeSettingsFile(const QByteArray &contents)
{
    // Opening a file creates no folders, and this one may not exist yet.
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}
