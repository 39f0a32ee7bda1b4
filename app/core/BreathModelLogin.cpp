#include "app/core/BreathModel.h"
#include "platform/LoginItems.h"

void BreathModel::setLaunchAtLogin(bool on)
{
    auto &items = services_.loginItems;
    const bool changed = on ? items.registerApp() : items.unregisterApp();
    std::optional<QString> failure;
    if (!changed && on && items.unwritableProgram()) {
        // No folder would help: the program's own path is what cannot be written.
        const QString program = *items.unwritableProgram();
        failure = s(QStringLiteral("没能更新登录项：澄息所在的路径 %1 含有无法写入登录项的字符。")
                        .arg(program),
                    QStringLiteral("The login item could not be changed: the path Nuvel runs "
                                   "from (%1) has characters a login item cannot hold.")
                        .arg(program));
    } else if (!changed) {
        // Say what failed and where, so the user can look at that folder.
        const QString folder = items.folder();
        failure = s(QStringLiteral("没能更新登录项：澄息无法写入 %1。").arg(folder),
                    QStringLiteral("The login item could not be changed: Nuvel could not "
                                   "write to %1.")
                        .arg(folder));
    }
    applyLoginStatus(failure);
}

void BreathModel::applyLoginStatus(std::optional<QString> failure)
{
    using Status = platform::LoginItems::Status;
    switch (services_.loginItems.status()) {
    case Status::enabled:
        setLaunchAtLoginOn(true);
        setLaunchAtLoginMessage(std::nullopt);
        break;
    case Status::requiresApproval:
        setLaunchAtLoginOn(true);
        setLaunchAtLoginMessage(
            s(QStringLiteral("请到「系统设置 → 通用 → 登录项与扩展」里允许澄息。"),
              QStringLiteral("Allow Nuvel in System Settings → General → Login Items & "
                             "Extensions.")));
        break;
    case Status::notRegistered:
    case Status::notFound:
        setLaunchAtLoginOn(false);
        setLaunchAtLoginMessage(std::move(failure));
        break;
    }
}
