#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform {

// The identity a registration carries and its presses report back: a four-character
// signature packed first character in the most significant byte, and a number.
struct HotKeyIdentity {
    quint32 signature = 0;
    quint32 id = 0;
    friend bool operator==(const HotKeyIdentity &, const HotKeyIdentity &) = default;
};

constexpr quint32 fourCharCode(const char (&text)[5])
{
    return quint32(quint8(text[0])) << 24 | quint32(quint8(text[1])) << 16 |
           quint32(quint8(text[2])) << 8 | quint32(quint8(text[3]));
}

// One press of a registered combination. The identity is none when the event carries
// none that can be read.
struct HotKeyEvent {
    std::optional<HotKeyIdentity> identity;
};

// The desktop's global shortcuts: one process-wide handler chain that receives presses,
// and registrations of key combinations, each with an identity. Key codes are ANSI
// virtual key codes, modifiers the bits of platform::modifierBits (see KeyCodes.h).
class HotKeyService {
public:
    using Status = int;
    static constexpr Status noError = 0;
    // The combination is held already, by another application or another registration.
    static constexpr Status alreadyRegistered = -9878;
    // A handler's answer for a press it leaves to the handlers after it.
    static constexpr Status eventNotHandled = -9874;
    // Anything else the desktop cannot do: no global shortcuts in this session, a key it
    // cannot name, a lost connection.
    static constexpr Status cannotRegister = -9870;

    using Token = quint64;
    // Receives each press; `event` may be null. Answers noError when it handled the
    // press, eventNotHandled to pass it on.
    using Handler = std::function<Status(const HotKeyEvent *event)>;

    struct Registration {
        Status status = noError;
        Token token = 0; // meaningful only when status is noError
    };

    virtual ~HotKeyService() = default;

    // Handlers installed later see a press first.
    virtual std::optional<Token> installHandler(Handler handler) = 0;
    virtual void removeHandler(Token token) = 0;
    // Answers synchronously: noError, alreadyRegistered or another error.
    virtual Registration registerHotKey(quint16 keyCode, quint32 modifiers,
                                        HotKeyIdentity identity) = 0;
    virtual void unregisterHotKey(Token token) = 0;
    // Whether this session can take global shortcuts at all. False means no
    // registration can ever succeed here, so users need the desktop's own keyboard
    // settings instead; it may turn false later (a portal that refuses or goes away).
    virtual bool offersShortcuts() const = 0;

    // How the desktop holds a registration it accepted. Desktops that answer at once
    // hold every accepted registration; a portal answers later, may bind no keys until
    // the user assigns some in the desktop's settings, and may still say no.
    enum class Binding {
        active,     // the keys are bound: presses arrive
        pending,    // asked, not answered yet
        unassigned, // taken on, but no keys trigger it (yet)
        refused,    // the desktop or the user said no after all
        away,       // the desktop's shortcut service left; bound again when it returns
    };
    struct BindingState {
        Binding binding = Binding::active;
        // The desktop's own words for the keys that trigger it ("Meta+Y"), when it says.
        QString trigger;
    };
    virtual BindingState binding(Token token) const
    {
        (void)token;
        return {};
    }
    // Called on the main thread after a binding or offersShortcuts() changed. One
    // observer at a time; a new one replaces the last.
    using BindingObserver = std::function<void()>;
    virtual void observeBindings(BindingObserver observer) { (void)observer; }
};

// The installed handlers of a service, and the walk of a press along them.
class HotKeyHandlerChain {
public:
    HotKeyService::Token add(HotKeyService::Handler handler)
    {
        const HotKeyService::Token token = next_++;
        handlers_.emplace(token, std::move(handler));
        return token;
    }
    void remove(HotKeyService::Token token) { handlers_.erase(token); }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }

    // Newest handler first, until one handles the press.
    HotKeyService::Status dispatch(const HotKeyEvent *event) const
    {
        // A handler may remove handlers while it runs: walk copies.
        std::vector<HotKeyService::Handler> chain;
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
            chain.push_back(it->second);
        for (const auto &handler : chain) {
            if (handler(event) != HotKeyService::eventNotHandled)
                return HotKeyService::noError;
        }
        return HotKeyService::eventNotHandled;
    }

private:
    HotKeyService::Token next_ = 1;
    std::map<HotKeyService::Token, HotKeyService::Handler> handlers_;
};

} // namespace platform
