#pragma once

#include "app/shortcut/HotKeyRejection.h"
#include "platform/HotKeyService.h"
#include "platform/MainQueue.h"
#include "platform/qt/KeyCodes.h"

#include <QObject>
#include <QString>
#include <optional>

namespace platform {
class KeyboardLayout;
}

// The global shortcut: its registration with the desktop's hot-key service (with the
// retries of a failed one), its display labels and the rules that refuse a combination.
// One registration per application, owned by it; everything runs on the main thread.
// Key codes are the virtual key codes of an ANSI keyboard (16 is Y); modifiers are the
// bits of platform::modifierBits.
class BreathHotKey final : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 command = platform::modifierBits::command; // Super
    static constexpr quint32 shift = platform::modifierBits::shift;
    static constexpr quint32 option = platform::modifierBits::option; // Alt
    static constexpr quint32 control = platform::modifierBits::control;
    // Super, Alt and Ctrl: a shortcut needs at least one of them.
    static constexpr quint32 requiredModifiers = command | option | control;

    // Super+Y, until the user records another.
    static constexpr quint16 defaultKeyCode = 16;
    static constexpr quint32 defaultModifiers = command;

    // True for the modifier keys themselves (codes 54 to 63).
    static bool isModifierKey(quint16 keyCode);

    // The identity every registration carries; presses with another are not ours.
    static constexpr platform::HotKeyIdentity identity{platform::fourCharCode("nuve"), 1};
    // A failed registration is tried again this long after, at most maxRetries times.
    static constexpr double retryDelay = 0.4;
    static constexpr int maxRetries = 7;

    // Registers with `service`, retries on `queue` and names keys as `layout` types them.
    BreathHotKey(platform::HotKeyService &service, platform::MainQueue &queue,
                 const platform::KeyboardLayout &layout, QObject *parent = nullptr);
    // Gives back whatever it still holds, without telling anyone.
    ~BreathHotKey() override;

    // Makes this combination the registered one. With retry, a failure is tried again by
    // itself (false now); without, the previous combination is registered again and the
    // answer is false.
    bool use(quint16 keyCode, quint32 modifiers, bool retry);
    // Registers the configured combination unless one is registered, installing the press
    // handler first if needed; a pending retry gives way to this attempt. (`register`
    // itself is a C++ keyword.)
    void registerHotKey();
    // Gives the combination back to the desktop but keeps the handler and the
    // configuration, so registerHotKey() restores it. A pending retry is dropped.
    void releaseRegistration();
    // Unregisters the combination and removes the handler, as the application quits.
    void unregisterAll();
    // Launch: registers the stored combination with retries, then once more on a later
    // turn of the main queue, when launching is complete.
    void registerAtLaunch(quint16 keyCode, quint32 modifiers);
    // The handler of presses: takes only events with our identity and announces the
    // press on a later turn of the main queue.
    platform::HotKeyService::Status hotKeyPressed(const platform::HotKeyEvent *event);

    // Where the configured combination stands with the desktop: what the views show.
    enum class Standing {
        registered,  // the desktop holds it: pressing it starts a breath
        pending,     // asked, or asked again shortly; no answer yet
        unassigned,  // the desktop took it on but bound no keys (its settings assign them)
        taken,       // refused: another application holds it, or the desktop or the user said no
        unavailable, // this session takes no global shortcuts
        away,        // the desktop's shortcut service is not running just now
        released,    // not registered: before launch, while recording, after quitting
    };
    struct Status {
        Standing standing = Standing::released;
        // The desktop's own words for the keys ("Meta+Y") while it gives them, else empty.
        QString trigger;
    };
    Status status() const;
    // The Linux way of writing a combination: the modifiers held, in the order Ctrl, Alt,
    // Shift, Super, then the key's glyph, joined by "+" ("Ctrl+Shift+F12", "Super+Y"). A
    // key without a glyph leaves the modifiers alone. `chinese` names the space bar in
    // Chinese.
    QString label(quint16 keyCode, quint32 modifiers, bool chinese) const;
    // The key's display glyph: its printed name when fixed, else what the current
    // keyboard layout types on it.
    std::optional<QString> glyph(quint16 keyCode, bool chinese) const;
    // Why the combination cannot be a shortcut, or none when it can. Never `taken`.
    std::optional<HotKeyRejection> rejection(quint16 keyCode, quint32 modifiers) const;
    // How the shortcut is named to the user: the desktop's words when it gives them, else
    // the combination's label.
    QString shownLabel(quint16 keyCode, quint32 modifiers, bool chinese) const;

    // What the registration holds now, for views and tests.
    struct State {
        bool registered = false;
        bool handlerInstalled = false;
        quint32 keyCode = defaultKeyCode;
        quint32 modifiers = defaultModifiers;
        bool allowRetry = true;
        int attempts = 0;
        bool retryPending = false;
    };
    State state() const;

signals:
    // status() may have changed.
    void statusChanged();
    // The desktop refused, after all, a combination that use() without retry had taken;
    // the combination before it, given here, is registered again.
    void refusedLater(quint16 keyCode, quint32 modifiers);
    // The shortcut was pressed.
    void pressed();

private:
    struct Combination {
        quint32 keyCode;
        quint32 modifiers;
    };

    void cancelRetry();
    void unregisterHotKey();
    void removeHandler();
    void refusedByDesktop();
    void bindingChanged();

    platform::HotKeyService &service_;
    platform::MainQueue &queue_;
    const platform::KeyboardLayout &layout_;
    std::optional<platform::HotKeyService::Token> hotKey_;
    std::optional<platform::HotKeyService::Token> handler_;
    quint32 keyCode_ = defaultKeyCode;
    quint32 modifiers_ = defaultModifiers;
    bool allowRetry_ = true;
    int attempts_ = 0;
    // The last attempt was refused, at once or by a later answer.
    bool refused_ = false;
    // While a desktop that answers later has not answered a combination use() took
    // without retry: the combination before it, which a refusal puts back.
    std::optional<Combination> fallback_;
    // The one retry waiting on the main queue. A new attempt replaces it, so two attempts
    // never run in the same 0.4 s and no attempt outlives a release.
    std::optional<platform::MainQueue::Ticket> retry_;
};
