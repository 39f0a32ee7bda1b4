#include "support/PlatformFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PlatformFixture::PlatformFixture()
{
    reopenSettings();
}

void PlatformFixture::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
}

QString PlatformFixture::settingsPath() const
{
    return dir_.filePath(QStringLiteral("config/nuvel/nuvel.conf"));
}

void PlatformFixture::reopenSettings()
{
    stores_.push_back(std::make_unique<platform::IniPreferenceStore>(settingsPath()));
}

BreathServices PlatformFixture::modelServices()
{
    return {preferences(), desktop_, queue_, sounds_, loginItems_};
}

platform::Services PlatformFixture::services()
{
    return {preferences(),  desktop_,     queue_,         sounds_,  layout_,
            loginItems_,    keyMonitors_, hotKeys_,       https_,   browser_,
            notifications_, session_,     idleInhibitor_, &notices_};
}

QString PlatformFixture::settingsFileText() const
{
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void PlatformFixture::writeSettingsFile(const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}
