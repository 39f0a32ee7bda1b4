#pragma once

#include "app/core/BreathRhythm.h"
#include "app/core/BreathSkin.h"
#include "app/core/Language.h"
#include "app/shortcut/HotKeyRejection.h"
#include "platform/Services.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class BreathHotKey;
class BreathTask;

// The desktop services a model and its breaths use: the settings it reads and stores, the
// desktop's languages, the queue its breaths wait on (and whose clock their moments are
// on), the tones and the login item.
struct BreathServices {
    platform::PreferenceStore &preferences;
    const platform::Desktop &desktop;
    platform::MainQueue &mainQueue;
    platform::SoundPlayer &sounds;
    platform::LoginItems &loginItems;
};

// A model's share of the program's services.
inline BreathServices breathServices(const platform::Services &services)
{
    return {services.preferences, services.desktop, services.mainQueue, services.sounds,
            services.loginItems};
}

// What a breath needs of the floating panel that shows it.
class BreathStage {
public:
    virtual ~BreathStage() = default;
    // Shows the panel at the given content height and brings it forward as the active window.
    virtual void present(double height) = 0;
    // Hides the panel if it exists, without closing it.
    virtual void hide() = 0;
};

// Every setting of the program and the state of the current breath. The application
// makes one and hands it to every view, which observes it: each assignment to a field
// sends willChange() once, also when the value does not change.
class BreathModel : public QObject {
    Q_OBJECT
public:
    // A breath moves through its phases in this order; a hold of no length is skipped.
    // holdFull follows the inhale, holdEmpty the exhale.
    enum class Step { idle, inhale, holdFull, exhale, holdEmpty, done };

    // Reads the stored settings. The shortcut's registration is the application's; the
    // model follows where it stands, changes it, and answers its presses.
    BreathModel(BreathHotKey &hotKey, const BreathServices &services, QObject *parent = nullptr);
    ~BreathModel() override;

    ThemeChoice theme() const { return theme_; }
    BreathSkin skin() const { return skin_; }
    LanguageChoice languageChoice() const { return languageChoice_; }
    Step step() const { return step_; }
    double phaseDuration() const { return phaseDuration_; }
    // Wall-clock seconds since the Unix epoch.
    double phaseBegan() const { return phaseBegan_; }
    // The same moment on the clock's steady time (MainQueue::steadyNow), taken when
    // phaseBegan was set: what the cloud draws by, since the wall clock may be set while a
    // phase runs.
    double phaseBeganSteady() const { return phaseBeganSteady_; }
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
    bool launchAtLoginOn() const { return launchAtLoginOn_; }
    const std::optional<QString> &launchAtLoginMessage() const { return launchAtLoginMessage_; }
    quint16 hotKeyCode() const { return hotKeyCode_; }
    quint32 hotKeyModifiers() const { return hotKeyModifiers_; }
    std::optional<HotKeyRejection> hotKeyRejection() const { return hotKeyRejection_; }

    // Setting fields carry their side effects (storing, announcing). A setting
    // that cannot be saved is not taken: the field goes back to the value in effect, so
    // no control shows a change that a restart would not find.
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
    // Breath state, written by the breath itself.
    void setStep(Step step);
    void setPhaseDuration(double seconds);
    // A wall-clock moment; phaseBeganSteady follows it in the same assignment.
    void setPhaseBegan(double moment);
    // Login-item state, written by the status refresh.
    void setLaunchAtLoginOn(bool on);
    void setLaunchAtLoginMessage(std::optional<QString> message);
    // Shortcut state, written by setShortcut and by loading the stored shortcut.
    void setHotKeyCode(quint16 code);
    void setHotKeyModifiers(quint32 modifiers);
    void setHotKeyRejection(std::optional<HotKeyRejection> rejection);

    // True while a breath is in one of its phases; false in idle and done.
    bool running() const { return step_ != Step::idle && step_ != Step::done; }
    // The sentence for the last refused shortcut, in the model's language.
    std::optional<QString> hotKeyMessage() const;
    // Whether the model's language choice means Chinese texts.
    bool chinese() const;
    // zh when the model's language choice means Chinese, else en.
    QString s(const QString &zh, const QString &en) const;
    // The desktop the model follows (its languages); views take their appearance from it.
    const platform::Desktop &desktop() const { return services_.desktop; }
    // The clock the breath's moments are on (phaseBegan its wall clock, phaseBeganSteady
    // its steady time); views draw by its steady time.
    const platform::MainQueue &clock() const { return services_.mainQueue; }

    // Starts a new breath, cancelling any earlier one.
    void start();
    // Ends the breath at once: step becomes idle. Callers hide the panel.
    void halt();
    // What the global shortcut does: during a breath, bring its panel forward without
    // restarting it; otherwise start a breath.
    void startOrPresent();
    // The panel that shows the breath, handed in by whoever made it; until then, and
    // after setStage(nullptr), breaths run unseen.
    void setStage(BreathStage *stage) { stage_ = stage; }
    BreathStage &stage() { return stage_ ? *stage_ : unseen_; }
    // The global shortcut's registration.
    BreathHotKey &hotKey() { return hotKey_; }
    const BreathHotKey &hotKey() const { return hotKey_; }
    // The running (or last finished) breath; none after halt.
    const BreathTask *task() const { return task_.get(); }

    // Makes a new global shortcut; false when it is refused (see hotKeyRejection). A
    // desktop that answers later may still refuse it: the previous shortcut then comes
    // back with the `taken` refusal, and only a shortcut the desktop keeps is stored. One
    // that cannot be stored is not kept either: the previous one comes back, unrefused.
    bool setShortcut(quint16 keyCode, quint32 modifiers);

    // Asks the login-item service to add or remove Nuvel, then shows what it reports.
    void setLaunchAtLogin(bool on);
    // Reads the login item's status into launchAtLoginOn and launchAtLoginMessage.
    void applyLoginStatus(std::optional<QString> failure);

signals:
    // Sent before the new value is stored: a slot connected directly still reads the old
    // one. Views follow through BreathModelObserver, which reads on a later turn.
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
    // Takes `minutes` when `choice` offers it and stores it; gives it back when it could
    // not be stored. True when it changed.
    bool setStoredMinutes(int &field, int minutes, const StoredMinutes &choice);
    void loadStoredShortcut();
    // The stored shortcut when it is whole and the rules allow it.
    std::optional<std::pair<quint16, quint32>> storedShortcut() const;
    // Another program changed the settings file: takes what it says now, with the
    // announcements and effects a change in the window has, but stores nothing.
    void readOutsideChanges();
    void followStoredShortcut();
    // Follows the desktop's answers to the registration (BreathHotKey::status()) and the
    // shortcut's presses.
    void followHotKeyStatus();
    void hotKeyStatusChanged();
    void shortcutRefusedLater(quint16 keyCode, quint32 modifiers);
    struct UnconfirmedShortcut;
    void storeShortcut(const UnconfirmedShortcut &change);

    BreathServices services_;
    ThemeChoice theme_;
    BreathSkin skin_;
    LanguageChoice languageChoice_;
    Step step_ = Step::idle;
    double phaseDuration_ = 4.0;
    double phaseBegan_ = 0;
    double phaseBeganSteady_ = 0;
    bool soundOn_ = false;
    BreathRhythm rhythm_;
    RhythmTimes rhythmCustom_;
    int minutes_;
    int remindMinutes_;
    bool launchAtLoginOn_ = false;
    std::optional<QString> launchAtLoginMessage_;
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
    std::unique_ptr<BreathTask> task_;
    BreathHotKey &hotKey_;
    BreathStage *stage_ = nullptr;
    // The stage while none is handed in: shows nothing.
    struct Unseen final : BreathStage {
        void present(double) override {}
        void hide() override {}
    } unseen_;
};

const char *toString(BreathModel::Step step);

// The word for the phase under way ("Inhale", "Hold", "Exhale"), in the model's language;
// none outside a breath.
std::optional<QString> phaseWord(const BreathModel &model);

// What every start/end button does: during a breath, end it and hide its panel;
// otherwise start one.
void pressStartEnd(BreathModel &model);
