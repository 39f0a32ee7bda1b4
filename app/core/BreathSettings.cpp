#include "app/core/BreathSettings.h"

#include "app/core/ReminderInterval.h"
#include "platform/PreferenceStore.h"
#include "platform/SoundPlayer.h"

namespace {
const QString soundOnKey = QStringLiteral("nuvel.soundOn");
} // namespace

BreathSettings::BreathSettings(platform::PreferenceStore &preferences,
                               const platform::Desktop &desktop, platform::SoundPlayer &sounds,
                               QObject *parent)
    : QObject(parent)
    , preferences_(preferences)
    , desktop_(desktop)
    , sounds_(sounds)
    , theme_(ThemeChoice::stored(preferences))
    , skin_(BreathSkin::stored(preferences))
    , languageChoice_(Language::choice(preferences))
    , soundOn_(preferences.boolValue(soundOnKey))
    , rhythm_(BreathRhythm::stored(preferences))
    , rhythmCustom_(RhythmTimes::stored(preferences))
    , minutes_(BreathLength::choice().stored(preferences))
    , remindMinutes_(ReminderInterval::choice().stored(preferences))
{
    connect(&preferences, &platform::PreferenceStore::changedOutside, this,
            &BreathSettings::readOutsideChanges);
    // The sound server's answer comes a while after the tone that asked: the views then
    // read soundPlayable() anew.
    sounds.onPlayableChanged([this] { emit willChange(); });
}

BreathSettings::~BreathSettings()
{
    sounds_.onPlayableChanged({});
}

void BreathSettings::setTheme(ThemeChoice theme)
{
    const bool changed = theme != theme_;
    assign(theme_, theme);
    if (changed) {
        // A choice that cannot be saved is not taken: the theme in effect stays.
        if (!theme_.store(preferences_))
            assign(theme_, ThemeChoice::stored(preferences_));
        emit themeChanged();
    }
}

void BreathSettings::setSkin(BreathSkin skin)
{
    const bool changed = skin != skin_;
    assign(skin_, skin);
    if (changed && !skin_.store(preferences_))
        assign(skin_, BreathSkin::stored(preferences_));
}

void BreathSettings::setLanguageChoice(LanguageChoice choice)
{
    const bool changed = choice != languageChoice_;
    assign(languageChoice_, choice);
    if (changed) {
        if (!Language::setChoice(preferences_, languageChoice_))
            assign(languageChoice_, Language::choice(preferences_));
        emit languageChanged();
    }
}

bool BreathSettings::soundPlayable() const
{
    return sounds_.canPlay();
}

void BreathSettings::setSoundOn(bool on)
{
    // Turned on, the tones are wanted soon: whether they can sound is known now, not at
    // the first one. Off, nothing of the audio libraries is loaded.
    if (on)
        sounds_.prepare();
    assign(soundOn_, on);
    if (!preferences_.setBool(soundOnKey, soundOn_))
        assign(soundOn_, preferences_.boolValue(soundOnKey));
}

void BreathSettings::setRhythm(BreathRhythm rhythm)
{
    const bool changed = rhythm != rhythm_;
    assign(rhythm_, rhythm);
    if (changed && !rhythm_.store(preferences_))
        assign(rhythm_, BreathRhythm::stored(preferences_));
}

void BreathSettings::setRhythmCustom(const RhythmTimes &times)
{
    const RhythmTimes valid = times.snapped();
    const bool changed = valid != rhythmCustom_;
    assign(rhythmCustom_, valid);
    if (changed && !rhythmCustom_.store(preferences_))
        assign(rhythmCustom_, RhythmTimes::stored(preferences_));
}

bool BreathSettings::setStoredMinutes(int &field, int minutes, const StoredMinutes &choice)
{
    if (!choice.isOffered(minutes))
        return false;
    const bool changed = minutes != field;
    assign(field, minutes);
    if (changed && !choice.store(preferences_, field))
        assign(field, choice.stored(preferences_));
    return changed;
}

void BreathSettings::setMinutes(int minutes)
{
    setStoredMinutes(minutes_, minutes, BreathLength::choice());
}

void BreathSettings::setRemindMinutes(int minutes)
{
    if (setStoredMinutes(remindMinutes_, minutes, ReminderInterval::choice()))
        emit remindMinutesChanged();
}

void BreathSettings::readOutsideChanges()
{
    const auto &store = preferences_;
    // Only a field whose stored value differs is assigned, once.
    if (const ThemeChoice theme = ThemeChoice::stored(store); theme != theme_) {
        assign(theme_, theme);
        emit themeChanged();
    }
    if (const BreathSkin skin = BreathSkin::stored(store); skin != skin_)
        assign(skin_, skin);
    if (const LanguageChoice choice = Language::choice(store); choice != languageChoice_) {
        assign(languageChoice_, choice);
        emit languageChanged();
    }
    if (const bool on = store.boolValue(soundOnKey); on != soundOn_)
        assign(soundOn_, on);
    if (const BreathRhythm rhythm = BreathRhythm::stored(store); rhythm != rhythm_)
        assign(rhythm_, rhythm);
    if (const RhythmTimes times = RhythmTimes::stored(store); times != rhythmCustom_)
        assign(rhythmCustom_, times);
    if (const int minutes = BreathLength::choice().stored(store); minutes != minutes_)
        assign(minutes_, minutes);
    if (const int minutes = ReminderInterval::choice().stored(store); minutes != remindMinutes_) {
        assign(remindMinutes_, minutes);
        emit remindMinutesChanged();
    }
}

bool BreathSettings::chinese() const
{
    return Language::isChinese(languageChoice_, desktop_);
}

QString BreathSettings::s(const QString &zh, const QString &en) const
{
    return chinese() ? zh : en;
}
