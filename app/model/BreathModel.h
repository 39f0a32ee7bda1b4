#pragma once

#include "app/core/Breath.h"
#include "app/core/BreathServices.h"
#include "app/core/BreathSettings.h"
#include "app/core/LoginSetting.h"
#include "app/shortcut/ShortcutSetting.h"

#include <QObject>
#include <QString>
#include <optional>

class BreathHotKey;

// What the application hands every view: the settings, the breath, the login item's
// setting and the shortcut's, made together. A view reads the part it shows and follows
// them all through willChange(), sent once for each assignment to a field of any part.
class BreathModel final : public QObject {
    Q_OBJECT
public:
    using Step = BreathStep;

    // The shortcut's registration is the application's; the model follows where it
    // stands, changes it, and answers its presses.
    BreathModel(BreathHotKey &hotKey, const BreathServices &services, QObject *parent = nullptr);

    BreathSettings &settings() { return settings_; }
    const BreathSettings &settings() const { return settings_; }
    Breath &breath() { return breath_; }
    const Breath &breath() const { return breath_; }
    LoginSetting &login() { return login_; }
    const LoginSetting &login() const { return login_; }
    ShortcutSetting &shortcut() { return shortcut_; }
    const ShortcutSetting &shortcut() const { return shortcut_; }

    // zh when the language choice means Chinese, else en; what every view's texts go by.
    QString s(const QString &zh, const QString &en) const { return settings_.s(zh, en); }
    bool chinese() const { return settings_.chinese(); }
    const platform::Desktop &desktop() const { return settings_.desktop(); }
    const platform::MainQueue &clock() const { return breath_.clock(); }

signals:
    // Sent before the new value is stored: a slot connected directly still reads the old
    // one. Views follow through BreathModelObserver, which reads on a later turn.
    void willChange();
    // As the settings send them.
    void themeChanged();
    void languageChanged();
    void remindMinutesChanged();

private:
    BreathSettings settings_;
    LoginSetting login_;
    Breath breath_;
    ShortcutSetting shortcut_;
};

// The word for the phase under way ("Inhale", "Hold", "Exhale"), in the model's language;
// none outside a breath.
std::optional<QString> phaseWord(const BreathModel &model);
