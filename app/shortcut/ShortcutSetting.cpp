#include "app/shortcut/ShortcutSetting.h"

#include "app/core/BreathSettings.h"
#include "app/shortcut/BreathHotKey.h"
#include "platform/PreferenceStore.h"

#include <limits>

namespace {
const QString hotKeyCodeKey = QStringLiteral("nuvel.hotKeyCode");
const QString hotKeyModifiersKey = QStringLiteral("nuvel.hotKeyModifiers");
} // namespace

ShortcutSetting::ShortcutSetting(BreathHotKey &hotKey, platform::PreferenceStore &preferences,
                                 const BreathSettings &settings, QObject *parent)
    : QObject(parent)
    , hotKey_(hotKey)
    , preferences_(preferences)
    , settings_(settings)
    , hotKeyCode_(BreathHotKey::defaultKeyCode)
    , hotKeyModifiers_(BreathHotKey::defaultModifiers)
{
    loadStoredShortcut();
    followHotKeyStatus();
    connect(&preferences, &platform::PreferenceStore::changedOutside, this,
            &ShortcutSetting::followStoredShortcut);
}

void ShortcutSetting::setHotKeyCode(quint16 code)
{
    assign(hotKeyCode_, code);
}

void ShortcutSetting::setHotKeyModifiers(quint32 modifiers)
{
    assign(hotKeyModifiers_, modifiers);
}

void ShortcutSetting::setHotKeyRejection(std::optional<HotKeyRejection> rejection)
{
    assign(hotKeyRejection_, rejection);
}

std::optional<QString> ShortcutSetting::hotKeyMessage() const
{
    if (!hotKeyRejection_)
        return std::nullopt;
    const HotKeySentence words = sentence(*hotKeyRejection_);
    return settings_.s(words.zh, words.en);
}

std::optional<std::pair<quint16, quint32>> ShortcutSetting::storedShortcut() const
{
    const auto &store = preferences_;
    if (!store.contains(hotKeyCodeKey))
        return std::nullopt;
    const std::optional<qint64> code = store.intValue(hotKeyCodeKey);
    // An absent modifiers key reads as 0 (and is then refused); a present one that is no
    // whole number does not fit its field.
    const std::optional<qint64> modifiers =
        store.contains(hotKeyModifiersKey) ? store.intValue(hotKeyModifiersKey) : qint64(0);
    // Values that do not fit their fields are refused like any other unacceptable pair.
    if (!code || *code < 0 || *code > std::numeric_limits<quint16>::max())
        return std::nullopt;
    if (!modifiers || *modifiers < 0 || *modifiers > std::numeric_limits<quint32>::max())
        return std::nullopt;
    if (hotKey_.rejection(quint16(*code), quint32(*modifiers)))
        return std::nullopt;
    return std::pair{quint16(*code), quint32(*modifiers)};
}

void ShortcutSetting::loadStoredShortcut()
{
    if (const auto stored = storedShortcut()) {
        setHotKeyCode(stored->first);
        setHotKeyModifiers(stored->second);
    }
}

void ShortcutSetting::followStoredShortcut()
{
    // While one is being recorded or waits for the desktop's answer, that change decides;
    // before launch, the launch registers whatever the model then holds.
    if (unconfirmed_ || hotKey_.status().standing == BreathHotKey::Standing::released)
        return;
    const auto [keyCode, modifiers] = storedShortcut().value_or(
        std::pair{BreathHotKey::defaultKeyCode, BreathHotKey::defaultModifiers});
    // Registered again only when the keys are other than those in service.
    if (keyCode == hotKeyCode_ && modifiers == hotKeyModifiers_)
        return;
    hotKey_.use(keyCode, modifiers, true);
    setHotKeyCode(keyCode);
    setHotKeyModifiers(modifiers);
    setHotKeyRejection(std::nullopt);
}

bool ShortcutSetting::setShortcut(quint16 keyCode, quint32 modifiers)
{
    if (const auto refused = hotKey_.rejection(keyCode, modifiers)) {
        setHotKeyRejection(refused);
        return false;
    }
    const quint16 previousKeyCode = hotKeyCode_;
    const quint32 previousModifiers = hotKeyModifiers_;
    if (!hotKey_.use(keyCode, modifiers, false)) {
        // use() has put the previous shortcut back in service.
        setHotKeyRejection(HotKeyRejection::taken);
        return false;
    }
    unconfirmed_.reset();
    setHotKeyCode(keyCode);
    setHotKeyModifiers(modifiers);
    setHotKeyRejection(std::nullopt);
    const UnconfirmedShortcut change{keyCode, modifiers, previousKeyCode, previousModifiers};
    if (hotKey_.status().standing == BreathHotKey::Standing::pending)
        unconfirmed_ = change;
    else
        storeShortcut(change);
    return true;
}

void ShortcutSetting::storeShortcut(const UnconfirmedShortcut &change)
{
    auto &store = preferences_;
    const std::optional<qint64> storedCode = store.intValue(hotKeyCodeKey);
    if (store.setInt(hotKeyCodeKey, change.keyCode)) {
        if (store.setInt(hotKeyModifiersKey, change.modifiers))
            return;
        // Both keys or neither: a code without its modifiers would load as another shortcut.
        if (storedCode)
            store.setInt(hotKeyCodeKey, *storedCode);
        else
            store.remove(hotKeyCodeKey);
    }
    // A shortcut that cannot be saved is not taken, like any other choice: the one before
    // it comes back into service and into the model.
    hotKey_.use(change.previousKeyCode, change.previousModifiers, true);
    setHotKeyCode(change.previousKeyCode);
    setHotKeyModifiers(change.previousModifiers);
}

void ShortcutSetting::followHotKeyStatus()
{
    connect(&hotKey_, &BreathHotKey::statusChanged, this, &ShortcutSetting::hotKeyStatusChanged);
    connect(&hotKey_, &BreathHotKey::refusedLater, this, &ShortcutSetting::shortcutRefusedLater);
}

// Views show where the shortcut stands, so a change of it is a change of the model.
void ShortcutSetting::hotKeyStatusChanged()
{
    emit willChange();
    if (!unconfirmed_)
        return;
    const BreathHotKey::Standing standing = hotKey_.status().standing;
    const BreathHotKey::State registration = hotKey_.state();
    const bool ours = registration.keyCode == unconfirmed_->keyCode &&
                      registration.modifiers == unconfirmed_->modifiers;
    if (ours && (standing == BreathHotKey::Standing::registered ||
                 standing == BreathHotKey::Standing::unassigned)) {
        // The desktop keeps it, keys assigned or not: it is the shortcut now.
        const UnconfirmedShortcut kept = *unconfirmed_;
        unconfirmed_.reset();
        storeShortcut(kept);
    } else if (standing == BreathHotKey::Standing::unavailable) {
        // The desktop went away before it answered: nothing was kept.
        const UnconfirmedShortcut dropped = *unconfirmed_;
        unconfirmed_.reset();
        setHotKeyCode(dropped.previousKeyCode);
        setHotKeyModifiers(dropped.previousModifiers);
    }
}

void ShortcutSetting::shortcutRefusedLater(quint16 keyCode, quint32 modifiers)
{
    if (!unconfirmed_)
        return;
    // As for a refusal at once: the previous shortcut, in service again, and `taken`.
    unconfirmed_.reset();
    setHotKeyCode(keyCode);
    setHotKeyModifiers(modifiers);
    setHotKeyRejection(HotKeyRejection::taken);
}
