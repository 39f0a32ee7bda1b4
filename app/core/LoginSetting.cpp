#include "app/core/LoginSetting.h"

#include "app/core/BreathSettings.h"
#include "platform/LoginItems.h"

LoginSetting::LoginSetting(platform::LoginItems &loginItems, const BreathSettings &settings,
                           QObject *parent)
    : QObject(parent)
    , loginItems_(loginItems)
    , settings_(settings)
{
    // The message is in the language of the window that shows it.
    connect(&settings, &BreathSettings::languageChanged, this,
            [this] { applyLoginStatus(std::nullopt); });
}

void LoginSetting::setLaunchAtLoginOn(bool on)
{
    assign(launchAtLoginOn_, on);
}

void LoginSetting::setLaunchAtLoginMessage(std::optional<QString> message)
{
    assign(launchAtLoginMessage_, std::move(message));
}

void LoginSetting::setLaunchAtLogin(bool on)
{
    auto &items = loginItems_;
    const bool changed = on ? items.registerApp() : items.unregisterApp();
    std::optional<QString> failure;
    if (!changed && on && items.unwritableProgram()) {
        // No folder would help: the program's own path is what cannot be written.
        const QString program = *items.unwritableProgram();
        failure = settings_.s(
            QStringLiteral("没能更新登录项：澄息所在的路径 %1 含有无法写入登录项的字符。")
                .arg(program),
            QStringLiteral("The login item could not be changed: the path Nuvel runs "
                           "from (%1) has characters a login item cannot hold.")
                .arg(program));
    } else if (!changed) {
        // Say what failed and where, so the user can look at that folder.
        const QString folder = items.folder();
        failure = settings_.s(QStringLiteral("没能更新登录项：澄息无法写入 %1。").arg(folder),
                              QStringLiteral("The login item could not be changed: Nuvel could not "
                                             "write to %1.")
                                  .arg(folder));
    }
    applyLoginStatus(failure);
}

void LoginSetting::applyLoginStatus(std::optional<QString> failure)
{
    using Status = platform::LoginItems::Status;
    switch (loginItems_.status()) {
    case Status::enabled:
        setLaunchAtLoginOn(true);
        setLaunchAtLoginMessage(std::nullopt);
        break;
    case Status::notRegistered:
    case Status::notFound:
        setLaunchAtLoginOn(false);
        setLaunchAtLoginMessage(std::move(failure));
        break;
    }
}
