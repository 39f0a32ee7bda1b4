#include "app/settings/ShortcutRowContent.h"

#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"

ShortcutRowContent shortcutRowContent(const BreathModel &model)
{
    const auto s = [&model](const char *zh, const char *en) {
        return model.s(QString::fromUtf8(zh), QString::fromUtf8(en));
    };
    switch (model.shortcut().hotKey().status().standing) {
    case BreathHotKey::Standing::unavailable:
        return {false, s("此桌面不向应用提供全局快捷键：请在系统的键盘设置里为上面的命令绑定按键。",
                         "This desktop gives apps no global shortcuts: bind the command above "
                         "to a key in its keyboard settings.")};
    case BreathHotKey::Standing::away:
        return {false, s("桌面的快捷键服务暂时没有运行：它回来后，澄息会重新绑定这个快捷键。",
                         "The desktop's shortcut service is not running just now: Nuvel binds "
                         "the shortcut again when it is back.")};
    case BreathHotKey::Standing::unassigned:
        return {false, s("桌面还没有为澄息绑定按键：请在系统的键盘设置里为它指定一个，"
                         "或为上面的命令绑定按键。",
                         "The desktop has not bound a key to Nuvel yet: give it one in the "
                         "keyboard settings, or bind the command above there.")};
    case BreathHotKey::Standing::taken:
        // Also when the shortcut was refused at launch, which says nothing at the time.
        if (!model.shortcut().hotKeyMessage()) {
            const HotKeySentence taken = sentence(HotKeyRejection::taken);
            return {true, model.s(taken.zh, taken.en)};
        }
        break;
    case BreathHotKey::Standing::registered:
    case BreathHotKey::Standing::pending:
    case BreathHotKey::Standing::released:
        break;
    }
    return {true, model.shortcut().hotKeyMessage().value_or(
                      s("正在进行时再按，不会重来。",
                        "Pressing again during a breath does not restart it."))};
}
