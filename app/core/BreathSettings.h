#pragma once

#include "app/core/BreathRhythm.h"
#include "app/core/BreathSkin.h"
#include "app/core/Language.h"
#include "app/core/ReminderInterval.h"

#include <QObject>
#include <QString>

namespace platform {
class Desktop;
class PreferenceStore;
class SoundPlayer;
} // namespace platform

// The stored settings a user chooses in the settings window, and the language their texts
// are in. Each assignment to a field sends willChange() once, also when the value does
// not change. A setting that cannot be saved is not taken: the field goes back to the
// value in effect, so no control shows a change that a restart would not find.
class BreathSettings final : public QObject {
    Q_OBJECT
public:
    // Reads the stored settings, and follows the file when another program changes it.
    BreathSettings(platform::PreferenceStore &preferences, const platform::Desktop &desktop,
                   platform::SoundPlayer &sounds, QObject *parent = nullptr);
    ~BreathSettings() override;

    ThemeChoice theme() const { return theme_; }
    BreathSkin skin() const { return skin_; }
    LanguageChoice languageChoice() const { return languageChoice_; }
    bool soundOn() const { return soundOn_; }
    // False once it is known that no tone can sound on this system; the setting is kept
    // all the same.
    bool soundPlayable() const;
    BreathRhythm rhythm() const { return rhythm_; }
    // The phase lengths the custom rhythm uses, kept whichever rhythm is chosen.
    const RhythmTimes &rhythmCustom() const { return rhythmCustom_; }
    // How long a breath lasts: 1, 3, 5 or 10.
    int minutes() const { return minutes_; }
    // How often a reminder comes, in minutes: 0 (never), 30, 60, 90 or 120.
    int remindMinutes() const { return remindMinutes_; }
    // The phase lengths of the chosen rhythm.
    RhythmTimes rhythmTimes() const { return rhythm_.times(rhythmCustom_); }

    void setTheme(ThemeChoice theme);
    void setSkin(BreathSkin skin);
    void setLanguageChoice(LanguageChoice choice);
    void setSoundOn(bool on);
    void setRhythm(BreathRhythm rhythm);
    // Lengths outside their bounds or off the half-second grid are brought to the
    // nearest valid ones.
    void setRhythmCustom(const RhythmTimes &times);
    // A length that is not offered is ignored.
    void setMinutes(int minutes);
    // An interval that is not offered is ignored.
    void setRemindMinutes(int minutes);

    // Whether the language choice means Chinese texts.
    bool chinese() const;
    // zh when the language choice means Chinese, else en.
    QString s(const QString &zh, const QString &en) const;
    // The desktop followed (its languages); views take their appearance from it.
    const platform::Desktop &desktop() const { return desktop_; }

signals:
    // Sent before the new value is stored: a slot connected directly still reads the old
    // one.
    void willChange();
    // The theme or the language choice was set to a new value (sent once it is stored, or
    // given back when it could not be): whoever holds windows restyles or retitles them.
    void themeChanged();
    void languageChanged();
    // The reminder interval was set (sent once it is stored, or given back).
    void remindMinutesChanged();

private:
    template <class T> void assign(T &field, T value)
    {
        emit willChange();
        field = std::move(value);
    }
    // Takes `value`, and stores it when it differs; gives it back when it could not be
    // stored. True when it differed.
    template <class T> bool setStored(T &field, T value);
    // Takes the stored value when it differs. True when it differed.
    template <class T> bool takeStored(T &field);
    // Another program changed the settings file: takes what it says now, with the
    // announcements and effects a change in the window has, but stores nothing.
    void readOutsideChanges();

    platform::PreferenceStore &preferences_;
    const platform::Desktop &desktop_;
    platform::SoundPlayer &sounds_;
    ThemeChoice theme_;
    BreathSkin skin_;
    LanguageChoice languageChoice_;
    bool soundOn_ = false;
    BreathRhythm rhythm_;
    RhythmTimes rhythmCustom_;
    BreathLength minutes_;
    ReminderInterval remindMinutes_;
};
