#include "app/core/BreathSettings.h"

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
    , languageChoice_(LanguageChoice::stored(preferences))
    , soundOn_(preferences.boolValue(soundOnKey))
    , rhythm_(BreathRhythm::stored(preferences))
    , rhythmCustom_(RhythmTimes::stored(preferences))
    , minutes_(BreathLength::stored(preferences))
    , remindMinutes_(ReminderInterval::stored(preferences))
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

template <class T> bool BreathSettings::setStored(T &field, T value)
{
    const bool changed = value != field;
    assign(field, std::move(value));
    // A value that cannot be saved is not taken: the one in effect stays.
    if (changed && !field.store(preferences_))
        assign(field, T::stored(preferences_));
    return changed;
}

template <class T> bool BreathSettings::takeStored(T &field)
{
    T value = T::stored(preferences_);
    if (value == field)
        return false;
    assign(field, std::move(value));
    return true;
}

void BreathSettings::setTheme(ThemeChoice theme)
{
    if (setStored(theme_, theme))
        emit themeChanged();
}

void BreathSettings::setSkin(BreathSkin skin)
{
    setStored(skin_, skin);
}

void BreathSettings::setLanguageChoice(LanguageChoice choice)
{
    if (setStored(languageChoice_, choice))
        emit languageChanged();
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
    setStored(rhythm_, rhythm);
}

void BreathSettings::setRhythmCustom(const RhythmTimes &times)
{
    setStored(rhythmCustom_, times.snapped());
}

void BreathSettings::setMinutes(int minutes)
{
    if (BreathLength::isOffered(minutes))
        setStored(minutes_, BreathLength(minutes));
}

void BreathSettings::setRemindMinutes(int minutes)
{
    if (ReminderInterval::isOffered(minutes) &&
        setStored(remindMinutes_, ReminderInterval(minutes)))
        emit remindMinutesChanged();
}

void BreathSettings::readOutsideChanges()
{
    // Only a field whose stored value differs is assigned, once.
    if (takeStored(theme_))
        emit themeChanged();
    takeStored(skin_);
    if (takeStored(languageChoice_))
        emit languageChanged();
    if (const bool on = preferences_.boolValue(soundOnKey); on != soundOn_)
        assign(soundOn_, on);
    takeStored(rhythm_);
    takeStored(rhythmCustom_);
    takeStored(minutes_);
    if (takeStored(remindMinutes_))
        emit remindMinutesChanged();
}

bool BreathSettings::chinese() const
{
    return Language::isChinese(languageChoice_, desktop_);
}

QString BreathSettings::s(const QString &zh, const QString &en) const
{
    return chinese() ? zh : en;
}
