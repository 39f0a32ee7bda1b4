#include "app/BreathHotKey.h"
#include "app/BreathModel.h"
#include "platform/Platform.h"
#include "platform/PreferenceStore.h"

#include <limits>

namespace {
const QString hotKeyCodeKey = QStringLiteral("nuvel.hotKeyCode");
const QString hotKeyModifiersKey = QStringLiteral("nuvel.hotKeyModifiers");
} // namespace

void BreathModel::loadStoredShortcut()
{
    const auto &store = platform::preferences();
    if (!store.contains(hotKeyCodeKey))
        return;
    const std::optional<qint64> code = store.intValue(hotKeyCodeKey);
    // An absent modifiers key reads as 0 (and is then refused); a present one that is no
    // whole number does not fit its field.
    const std::optional<qint64> modifiers =
        store.contains(hotKeyModifiersKey) ? store.intValue(hotKeyModifiersKey) : qint64(0);
    // Values that do not fit their fields are refused like any other unacceptable pair.
    if (!code || *code < 0 || *code > std::numeric_limits<quint16>::max())
        return;
    if (!modifiers || *modifiers < 0 || *modifiers > std::numeric_limits<quint32>::max())
        return;
    if (BreathHotKey::rejection(quint16(*code), quint32(*modifiers)))
        return;
    setHotKeyCode(quint16(*code));
    setHotKeyModifiers(quint32(*modifiers));
}

bool BreathModel::setShortcut(quint16 keyCode, quint32 modifiers)
{
    if (const auto refused = BreathHotKey::rejection(keyCode, modifiers)) {
        setHotKeyRejection(refused);
        return false;
    }
    if (!BreathHotKey::use(keyCode, modifiers, false)) {
        // use() has put the previous shortcut back in service.
        setHotKeyRejection(HotKeyRejection::taken);
        return false;
    }
    setHotKeyCode(keyCode);
    setHotKeyModifiers(modifiers);
    auto &store = platform::preferences();
    store.setInt(hotKeyCodeKey, keyCode);
    store.setInt(hotKeyModifiersKey, modifiers);
    setHotKeyRejection(std::nullopt);
    return true;
}
