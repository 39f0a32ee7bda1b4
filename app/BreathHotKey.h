#pragma once

#include "app/BreathHotKeyRejection.h"
#include "platform/HotKeyService.h"

#include <QObject>
#include <QString>
#include <optional>

// The global shortcut: its registration with the desktop's hot-key service, its display
// labels and the rules that refuse a combination. Everything here runs on the main thread.
// Key codes are the virtual key codes of an ANSI keyboard (16 is Y); modifiers are the
// bits command 0x0100, shift 0x0200, option 0x0800 and control 0x1000.
namespace BreathHotKey {

inline constexpr quint32 command = 0x0100;
inline constexpr quint32 shift = 0x0200;
inline constexpr quint32 option = 0x0800;
inline constexpr quint32 control = 0x1000;
// Command, option and control: a shortcut needs at least one of them.
inline constexpr quint32 requiredModifiers = command | option | control;

inline constexpr quint16 escapeKeyCode = 53;

// The Linux way of writing a combination: the modifiers held, in the order Ctrl, Alt,
// Shift, Super, then the key's glyph, joined by "+" ("Ctrl+Shift+F12", "Super+Y"). A key
// without a glyph leaves the modifiers alone.
QString label(quint16 keyCode, quint32 modifiers);
// The key's display glyph: from the fixed table, else from the current keyboard layout.
std::optional<QString> glyph(quint16 keyCode);
// True for the modifier keys themselves (codes 54 to 63).
bool isModifierKey(quint16 keyCode);
// Key-event flags (control 0x40000, option 0x80000, shift 0x20000, command 0x100000)
// to modifier bits; every other flag is dropped.
quint32 carbonModifiers(quint64 flags);
// Why the combination cannot be a shortcut, or none when it can. Never `taken`.
std::optional<HotKeyRejection> rejection(quint16 keyCode, quint32 modifiers);

// The identity every registration carries; presses with another are not ours.
inline constexpr platform::HotKeyIdentity identity{platform::fourCharCode("nuve"), 1};
// A failed registration is tried again this long after, at most maxRetries times.
inline constexpr double retryDelay = 0.4;
inline constexpr int maxRetries = 7;

// Makes this combination the registered one. With retry, a failure is tried again by
// itself (false now); without, the previous combination is registered again and the
// answer is false.
bool use(quint16 keyCode, quint32 modifiers, bool retry);
// Registers the configured combination unless one is registered, installing the press
// handler first if needed; a pending retry gives way to this attempt. (`register` itself
// is a C++ keyword.)
void registerHotKey();
// Gives the combination back to the desktop but keeps the handler and the configuration,
// so registerHotKey() restores it. A pending retry is dropped.
void releaseRegistration();
// Unregisters the combination and removes the handler, as the application quits.
void unregisterAll();
// Launch: registers the stored combination with retries, then once more on a later turn
// of the main queue, when launching is complete.
void registerAtLaunch(quint16 keyCode, quint32 modifiers);
// The handler of presses: takes only events with our identity and leaves the action to
// the main queue.
platform::HotKeyService::Status hotKeyPressed(const platform::HotKeyEvent *event);

// Where the configured combination stands with the desktop: what the views show.
enum class Standing {
    registered,  // the desktop holds it: pressing it starts a breath
    pending,     // asked, or asked again shortly; no answer yet
    unassigned,  // the desktop took it on but bound no keys (its settings assign them)
    taken,       // refused: another application holds it, or the desktop or the user said no
    unavailable, // this session takes no global shortcuts
    released,    // not registered: before launch, while recording, after quitting
};
struct Status {
    Standing standing = Standing::released;
    // The desktop's own words for the keys ("Meta+Y") while it gives them, else empty.
    QString trigger;
};
Status status();
// How the shortcut is named to the user: the desktop's words when it gives them, else
// the combination's label.
QString shownLabel(quint16 keyCode, quint32 modifiers);

// Tells of changes of status(), on the main thread.
class Notifier final : public QObject {
    Q_OBJECT
signals:
    void statusChanged();
    // The desktop refused, after all, a combination that use() without retry had taken;
    // the combination before it, given here, is registered again.
    void refusedLater(quint16 keyCode, quint32 modifiers);
};
Notifier &notifier();

// What the registration holds now, for views and tests.
struct State {
    bool registered = false;
    bool handlerInstalled = false;
    quint32 keyCode = 16;
    quint32 modifiers = command;
    bool allowRetry = true;
    int attempts = 0;
    bool retryPending = false;
};
State state();
// Back to the state of a new process without calling the service: for tests, which
// replace the service between cases.
void resetState();

// What the shortcut does, on the main thread: during a breath, bring the panel forward
// without restarting it; otherwise start a breath.
void act();

} // namespace BreathHotKey
