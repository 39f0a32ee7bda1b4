#include "app/tray/WhereNuvelIs.h"

#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"

QString whereNuvelIs(const BreathModel &model, bool inTray)
{
    const QString where = inTray ? model.s(QStringLiteral("澄息在托盘里运行"),
                                           QStringLiteral("Nuvel is running in the tray"))
                                 : model.s(QStringLiteral("澄息在它的窗口里运行"),
                                           QStringLiteral("Nuvel is running in its window"));
    const QString shortcut =
        model.shortcut().hotKey().label(quint16(model.shortcut().hotKeyCode()),
                                        model.shortcut().hotKeyModifiers(), model.chinese());
    QString how;
    if (model.shortcut().hotKey().status().standing == BreathHotKey::Standing::unavailable) {
        how = model.s(QStringLiteral("在桌面的键盘设置里把 nuvel --breathe 设为快捷键"),
                      QStringLiteral("bind nuvel --breathe to a key in your desktop's "
                                     "keyboard settings to breathe"));
    } else if (model.shortcut().hotKey().state().registered) {
        how = model.s(QStringLiteral("按 %1 开始呼吸").arg(shortcut),
                      QStringLiteral("press %1 to breathe").arg(shortcut));
    } else {
        how = model.s(
            QStringLiteral("%1 被占用了，可以在设置里换一个").arg(shortcut),
            QStringLiteral("%1 is taken, choose another shortcut in its settings").arg(shortcut));
    }
    return where + model.s(QStringLiteral("；"), QStringLiteral("; ")) + how +
           model.s(QStringLiteral("。"), QStringLiteral("."));
}
