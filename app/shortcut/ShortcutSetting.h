#pragma once

#include "app/shortcut/HotKeyRejection.h"

#include <QObject>
#include <QString>
#include <optional>
#include <utility>

class BreathHotKey;
class BreathSettings;

namespace platform {
class PreferenceStore;
}

// The global shortcut as the user chose it: its keys, why the last one proposed was
// refused, and a new one that waits for the desktop's answer before it is stored. The
// registration is the application's (BreathHotKey); this follows where it stands and
// changes it. Each assignment to a field sends willChange() once, also when the value does
// not change.
class ShortcutSetting final : public QObject {
    Q_OBJECT
public:
    // Reads the stored shortcut, and follows the settings file when another program changes
    // it. Its sentences follow the language of `settings`.
    ShortcutSetting(BreathHotKey &hotKey, platform::PreferenceStore &preferences,
                    const BreathSettings &settings, QObject *parent = nullptr);

    quint16 hotKeyCode() const { return hotKeyCode_; }
    quint32 hotKeyModifiers() const { return hotKeyModifiers_; }
    std::optional<HotKeyRejection> hotKeyRejection() const { return hotKeyRejection_; }
    // Written by setShortcut and by loading the stored shortcut.
    void setHotKeyCode(quint16 code);
    void setHotKeyModifiers(quint32 modifiers);
    void setHotKeyRejection(std::optional<HotKeyRejection> rejection);
    // The sentence for the last refused shortcut, in the settings' language.
    std::optional<QString> hotKeyMessage() const;

    // Makes a new global shortcut; false when it is refused (see hotKeyRejection). A
    // desktop that answers later may still refuse it: the previous shortcut then comes
    // back with the `taken` refusal, and only a shortcut the desktop keeps is stored. One
    // that cannot be stored is not kept either: the previous one comes back, unrefused.
    bool setShortcut(quint16 keyCode, quint32 modifiers);

    // The global shortcut's registration.
    BreathHotKey &hotKey() { return hotKey_; }
    const BreathHotKey &hotKey() const { return hotKey_; }

signals:
    // Also sent when the registration's standing changes: views show where it stands.
    void willChange();

private:
    template <class T> void assign(T &field, T value)
    {
        emit willChange();
        field = std::move(value);
    }
    void loadStoredShortcut();
    // The stored shortcut when it is whole and the rules allow it.
    std::optional<std::pair<quint16, quint32>> storedShortcut() const;
    // Another program changed the settings file.
    void followStoredShortcut();
    // Follows the desktop's answers to the registration (BreathHotKey::status()).
    void followHotKeyStatus();
    void hotKeyStatusChanged();
    void shortcutRefusedLater(quint16 keyCode, quint32 modifiers);
    struct UnconfirmedShortcut;
    void storeShortcut(const UnconfirmedShortcut &change);

    BreathHotKey &hotKey_;
    platform::PreferenceStore &preferences_;
    const BreathSettings &settings_;
    quint16 hotKeyCode_;
    quint32 hotKeyModifiers_;
    std::optional<HotKeyRejection> hotKeyRejection_;
    // A shortcut setShortcut took whose registration the desktop has not answered yet,
    // and the one before it.
    struct UnconfirmedShortcut {
        quint16 keyCode;
        quint32 modifiers;
        quint16 previousKeyCode;
        quint32 previousModifiers;
    };
    std::optional<UnconfirmedShortcut> unconfirmed_;
};
