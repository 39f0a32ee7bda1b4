#include "app/tray/FirstLaunchNote.h"

#include "app/core/Language.h"
#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
#include "platform/Notifications.h"
#include "platform/PreferenceStore.h"

namespace {

constexpr double pollSeconds = 0.1;

} // namespace

FirstLaunchNote::FirstLaunchNote(BreathModel &model, platform::PreferenceStore &store,
                                 platform::MainQueue &queue, platform::Notifications &notices,
                                 std::function<void()> openTrayWindow, QObject *parent)
    : QObject(parent)
    , model_(model)
    , store_(store)
    , queue_(queue)
    , notices_(notices)
    , openTrayWindow_(std::move(openTrayWindow))
{
    connect(&notices_, &platform::Notifications::shown, this, [this] {
        if (asked_ && !answered_)
            said();
    });
    connect(&notices_, &platform::Notifications::failed, this, [this] {
        if (!asked_ || answered_)
            return;
        // Nobody shows notifications here: the window says it instead.
        openTrayWindow_();
        said();
    });
}

FirstLaunchNote::~FirstLaunchNote()
{
    if (waiting_)
        queue_.cancel(*waiting_);
}

void FirstLaunchNote::trayPlaced()
{
    if (asked_ || store_.contains(QString::fromLatin1(storedKey)))
        return;
    asked_ = true;
    sendWhenKnown(0);
}

void FirstLaunchNote::sendWhenKnown(double waited)
{
    using Standing = BreathHotKey::Standing;
    const Standing standing = model_.shortcut().hotKey().status().standing;
    const bool known = standing != Standing::pending && standing != Standing::released;
    if (known || waited >= shortcutWaitSeconds)
        return send();
    waiting_ = queue_.post(pollSeconds, [this, waited] {
        waiting_.reset();
        sendWhenKnown(waited + pollSeconds);
    });
}

void FirstLaunchNote::send()
{
    notices_.show(model_.s(Language::productTitleZh, Language::productTitleEn), summary(), body(),
                  {});
}

void FirstLaunchNote::said()
{
    answered_ = true;
    store_.setBool(QString::fromLatin1(storedKey), true);
}

QString FirstLaunchNote::summary() const
{
    return model_.s(QStringLiteral("澄息在托盘里。"), QStringLiteral("Nuvel is in the tray."));
}

QString FirstLaunchNote::body() const
{
    if (model_.shortcut().hotKey().status().standing == BreathHotKey::Standing::registered) {
        const QString keys = model_.shortcut().hotKey().shownLabel(
            model_.shortcut().hotKeyCode(), model_.shortcut().hotKeyModifiers(), model_.chinese());
        return model_.s(QStringLiteral("按 %1 开始呼吸。").arg(keys),
                        QStringLiteral("Press %1 to breathe.").arg(keys));
    }
    return model_.s(
        QStringLiteral("点它打开澄息；这个桌面没有给它快捷键。"),
        QStringLiteral("Click it to open Nuvel; this desktop holds no shortcut for it."));
}
