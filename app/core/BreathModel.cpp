#include "app/core/BreathModel.h"

#include "app/core/BreathTask.h"
#include "app/core/ReminderInterval.h"
#include "app/shortcut/BreathHotKey.h"
#include "platform/MainQueue.h"
#include "platform/PreferenceStore.h"
#include "platform/SoundPlayer.h"

namespace {
const QString soundOnKey = QStringLiteral("nuvel.soundOn");
} // namespace

BreathModel::BreathModel(BreathHotKey &hotKey, const BreathServices &services, QObject *parent)
    : QObject(parent)
    , services_(services)
    , theme_(ThemeChoice::stored(services.preferences))
    , skin_(BreathSkin::stored(services.preferences))
    , languageChoice_(Language::choice(services.preferences))
    , phaseBegan_(services.mainQueue.now())
    , phaseBeganSteady_(services.mainQueue.steadyNow())
    , soundOn_(services.preferences.boolValue(soundOnKey))
    , rhythm_(BreathRhythm::stored(services.preferences))
    , rhythmCustom_(RhythmTimes::stored(services.preferences))
    , minutes_(BreathLength::choice().stored(services.preferences))
    , remindMinutes_(ReminderInterval::choice().stored(services.preferences))
    , hotKeyCode_(BreathHotKey::defaultKeyCode)
    , hotKeyModifiers_(BreathHotKey::defaultModifiers)
    , hotKey_(hotKey)
{
    loadStoredShortcut();
    followHotKeyStatus();
    connect(&services.preferences, &platform::PreferenceStore::changedOutside, this,
            &BreathModel::readOutsideChanges);
    // The sound server's answer comes a while after the tone that asked: the views then
    // read soundPlayable() anew.
    services.sounds.onPlayableChanged([this] { emit willChange(); });
}

BreathModel::~BreathModel()
{
    services_.sounds.onPlayableChanged({});
}

void BreathModel::setTheme(ThemeChoice theme)
{
    const bool changed = theme != theme_;
    assign(theme_, theme);
    if (changed) {
        // A choice that cannot be saved is not taken: the theme in effect stays.
        if (!theme_.store(services_.preferences))
            assign(theme_, ThemeChoice::stored(services_.preferences));
        emit themeChanged();
    }
}

void BreathModel::setSkin(BreathSkin skin)
{
    const bool changed = skin != skin_;
    assign(skin_, skin);
    if (changed && !skin_.store(services_.preferences))
        assign(skin_, BreathSkin::stored(services_.preferences));
}

void BreathModel::setLanguageChoice(LanguageChoice choice)
{
    const bool changed = choice != languageChoice_;
    assign(languageChoice_, choice);
    if (changed) {
        if (!Language::setChoice(services_.preferences, languageChoice_))
            assign(languageChoice_, Language::choice(services_.preferences));
        emit languageChanged();
        applyLoginStatus(std::nullopt);
    }
}

bool BreathModel::soundPlayable() const
{
    return services_.sounds.canPlay();
}

void BreathModel::setSoundOn(bool on)
{
    // Turned on, the tones are wanted soon: whether they can sound is known now, not at
    // the first one. Off, nothing of the audio libraries is loaded.
    if (on)
        services_.sounds.prepare();
    assign(soundOn_, on);
    if (!services_.preferences.setBool(soundOnKey, soundOn_))
        assign(soundOn_, services_.preferences.boolValue(soundOnKey));
}

void BreathModel::setRhythm(BreathRhythm rhythm)
{
    const bool changed = rhythm != rhythm_;
    assign(rhythm_, rhythm);
    if (changed && !rhythm_.store(services_.preferences))
        assign(rhythm_, BreathRhythm::stored(services_.preferences));
}

void BreathModel::setRhythmCustom(const RhythmTimes &times)
{
    const RhythmTimes valid = times.snapped();
    const bool changed = valid != rhythmCustom_;
    assign(rhythmCustom_, valid);
    if (changed && !rhythmCustom_.store(services_.preferences))
        assign(rhythmCustom_, RhythmTimes::stored(services_.preferences));
}

bool BreathModel::setStoredMinutes(int &field, int minutes, const StoredMinutes &choice)
{
    if (!choice.isOffered(minutes))
        return false;
    const bool changed = minutes != field;
    assign(field, minutes);
    if (changed && !choice.store(services_.preferences, field))
        assign(field, choice.stored(services_.preferences));
    return changed;
}

void BreathModel::setMinutes(int minutes)
{
    setStoredMinutes(minutes_, minutes, BreathLength::choice());
}

void BreathModel::setRemindMinutes(int minutes)
{
    if (setStoredMinutes(remindMinutes_, minutes, ReminderInterval::choice()))
        emit remindMinutesChanged();
}

void BreathModel::readOutsideChanges()
{
    const auto &store = services_.preferences;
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
        applyLoginStatus(std::nullopt);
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
    followStoredShortcut();
}

void BreathModel::setStep(Step step)
{
    assign(step_, step);
}

void BreathModel::setPhaseDuration(double seconds)
{
    assign(phaseDuration_, seconds);
}

void BreathModel::setPhaseBegan(double moment)
{
    // As far before the steady clock's now as it is before the wall clock's: read once,
    // here, so a later setting of the wall clock moves neither.
    const platform::MainQueue &clock = services_.mainQueue;
    const double steady = clock.steadyNow() - (clock.now() - moment);
    assign(phaseBegan_, moment);
    phaseBeganSteady_ = steady;
}

void BreathModel::setLaunchAtLoginOn(bool on)
{
    assign(launchAtLoginOn_, on);
}

void BreathModel::setLaunchAtLoginMessage(std::optional<QString> message)
{
    assign(launchAtLoginMessage_, std::move(message));
}

void BreathModel::setHotKeyCode(quint16 code)
{
    assign(hotKeyCode_, code);
}

void BreathModel::setHotKeyModifiers(quint32 modifiers)
{
    assign(hotKeyModifiers_, modifiers);
}

void BreathModel::setHotKeyRejection(std::optional<HotKeyRejection> rejection)
{
    assign(hotKeyRejection_, rejection);
}

std::optional<QString> BreathModel::hotKeyMessage() const
{
    if (!hotKeyRejection_)
        return std::nullopt;
    const HotKeySentence words = sentence(*hotKeyRejection_);
    return s(words.zh, words.en);
}

bool BreathModel::chinese() const
{
    return Language::isChinese(languageChoice_, services_.desktop);
}

QString BreathModel::s(const QString &zh, const QString &en) const
{
    return chinese() ? zh : en;
}

const char *toString(BreathModel::Step step)
{
    switch (step) {
    case BreathModel::Step::idle:
        return "idle";
    case BreathModel::Step::inhale:
        return "inhale";
    case BreathModel::Step::holdFull:
        return "holdFull";
    case BreathModel::Step::exhale:
        return "exhale";
    case BreathModel::Step::holdEmpty:
        return "holdEmpty";
    case BreathModel::Step::done:
        return "done";
    }
    return "?";
}

std::optional<QString> phaseWord(const BreathModel &model)
{
    switch (model.step()) {
    case BreathModel::Step::inhale:
        return model.s(QStringLiteral("吸气"), QStringLiteral("Inhale"));
    case BreathModel::Step::exhale:
        return model.s(QStringLiteral("呼气"), QStringLiteral("Exhale"));
    case BreathModel::Step::holdFull:
    case BreathModel::Step::holdEmpty:
        return model.s(QStringLiteral("屏息"), QStringLiteral("Hold"));
    case BreathModel::Step::idle:
    case BreathModel::Step::done:
        break;
    }
    return std::nullopt;
}
