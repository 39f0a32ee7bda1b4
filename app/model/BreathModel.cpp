#include "app/model/BreathModel.h"

#include "app/core/PhaseName.h"
#include "app/shortcut/BreathHotKey.h"

BreathModel::BreathModel(BreathHotKey &hotKey, const BreathServices &services, QObject *parent)
    : QObject(parent)
    , settings_(services.preferences, services.desktop, services.sounds)
    , login_(services.loginItems, settings_)
    , breath_(settings_, services.mainQueue, services.sounds)
    , shortcut_(hotKey, services.preferences, settings_)
{
    connect(&settings_, &BreathSettings::willChange, this, &BreathModel::willChange);
    connect(&login_, &LoginSetting::willChange, this, &BreathModel::willChange);
    connect(&breath_, &Breath::willChange, this, &BreathModel::willChange);
    connect(&shortcut_, &ShortcutSetting::willChange, this, &BreathModel::willChange);
    connect(&settings_, &BreathSettings::themeChanged, this, &BreathModel::themeChanged);
    connect(&settings_, &BreathSettings::languageChanged, this, &BreathModel::languageChanged);
    connect(&settings_, &BreathSettings::remindMinutesChanged, this,
            &BreathModel::remindMinutesChanged);
    // The shortcut starts a breath, or brings the one under way forward.
    connect(&hotKey, &BreathHotKey::pressed, &breath_, &Breath::startOrPresent);
}

std::optional<QString> phaseWord(const BreathModel &model)
{
    return phaseName(model.breath().step(), model.settings());
}
