#include "platform/x11/X11HotKeys.h"

#include "platform/qt/KeyCodes.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <vector>
#include <xcb/xcb.h>

namespace platform {

namespace {

constexpr uint8_t badAccess = 10;
constexpr xcb_keysym_t numLockKeysym = 0xff7f;
// The eight key masks of an event's state; the rest are pointer buttons.
constexpr uint16_t keyMasks = 0x00ff;

struct Freer {
    void operator()(void *pointer) const { std::free(pointer); }
};
template <class T> using Reply = std::unique_ptr<T, Freer>;

uint16_t x11Modifiers(quint32 modifiers)
{
    uint16_t mask = 0;
    if (modifiers & modifierBits::command) // Super
        mask |= XCB_MOD_MASK_4;
    if (modifiers & modifierBits::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & modifierBits::option) // Alt
        mask |= XCB_MOD_MASK_1;
    if (modifiers & modifierBits::control)
        mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

// The modifier that NumLock sets, as the server's modifier map has it (usually Mod2,
// but nothing guarantees that); 0 when no modifier holds a NumLock key.
uint16_t numLockMask(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const auto count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    const auto mapCookie = xcb_get_modifier_mapping(connection);
    const auto symsCookie = xcb_get_keyboard_mapping(connection, setup->min_keycode, count);
    const Reply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(connection, mapCookie, nullptr));
    const Reply<xcb_get_keyboard_mapping_reply_t> syms(
        xcb_get_keyboard_mapping_reply(connection, symsCookie, nullptr));
    if (!map || !syms || syms->keysyms_per_keycode == 0)
        return 0;

    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(syms.get());
    const int keysymCount = xcb_get_keyboard_mapping_keysyms_length(syms.get());
    const auto isNumLock = [&](xcb_keycode_t keycode) {
        if (keycode < setup->min_keycode || keycode > setup->max_keycode)
            return false;
        const int first = (keycode - setup->min_keycode) * syms->keysyms_per_keycode;
        for (int i = first; i < first + syms->keysyms_per_keycode && i < keysymCount; ++i) {
            if (keysyms[i] == numLockKeysym)
                return true;
        }
        return false;
    };

    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (isNumLock(keycodes[modifier * perModifier + i]))
                return uint16_t(1u << modifier);
        }
    }
    return 0;
}

class X11HotKeys final : public QObject, public HotKeyService, public QAbstractNativeEventFilter {
public:
    X11HotKeys(xcb_connection_t *connection, xcb_window_t root)
        : connection_(connection)
        , root_(root)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // Ends with platform::Services, while the application and its connection are open.
    ~X11HotKeys() override
    {
        releaseAll();
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    std::optional<Token> installHandler(Handler handler) override
    {
        return handlers_.add(std::move(handler));
    }

    void removeHandler(Token token) override { handlers_.remove(token); }

    bool offersShortcuts() const override { return true; }

    Registration registerHotKey(quint16 keyCode, quint32 modifiers,
                                HotKeyIdentity identity) override
    {
        const std::optional<quint32> linuxKeycode = keycodes::toLinux(keyCode);
        if (!linuxKeycode || *linuxKeycode > 255)
            return {cannotRegister, 0};
        Grab grab;
        grab.keycode = xcb_keycode_t(*linuxKeycode);
        grab.modifiers = x11Modifiers(modifiers);
        grab.identity = identity;
        for (const auto &[token, held] : grabs_) {
            if (held.keycode == grab.keycode && held.modifiers == grab.modifiers)
                return {alreadyRegistered, 0};
        }

        // The grab fires only for exact modifiers, so NumLock or CapsLock being on would
        // hide the shortcut: grab each combination of the two as well.
        const uint16_t numLock = numLockMask(connection_);
        grab.locks = uint16_t(numLock | XCB_MOD_MASK_LOCK);
        const std::array<uint16_t, 4> lockVariants = {0, XCB_MOD_MASK_LOCK, numLock,
                                                      uint16_t(numLock | XCB_MOD_MASK_LOCK)};
        std::vector<std::pair<uint16_t, xcb_void_cookie_t>> requests;
        for (const uint16_t locks : lockVariants) {
            const auto mask = uint16_t(grab.modifiers | locks);
            if (std::any_of(requests.begin(), requests.end(),
                            [&](const auto &request) { return request.first == mask; }))
                continue;
            requests.emplace_back(mask,
                                  xcb_grab_key_checked(connection_, 0, root_, mask, grab.keycode,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        Status status = noError;
        for (const auto &[mask, cookie] : requests) {
            const Reply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
            if (!error) {
                grab.masks.push_back(mask);
            } else if (status == noError) {
                status = error->error_code == badAccess ? alreadyRegistered : cannotRegister;
            }
        }
        if (xcb_connection_has_error(connection_))
            return {cannotRegister, 0};
        if (status != noError) {
            release(grab);
            return {status, 0};
        }
        grab.heldSinceRegistration = isKeyDown(grab.keycode);
        const Token token = nextToken_++;
        grabs_.emplace(token, std::move(grab));
        return {noError, token};
    }

    void unregisterHotKey(Token token) override
    {
        const auto found = grabs_.find(token);
        if (found == grabs_.end())
            return;
        release(found->second);
        grabs_.erase(found);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || grabs_.empty())
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_RELEASE) {
            noteRelease(*reinterpret_cast<const xcb_key_release_event_t *>(event));
            return false; // Qt's own windows need their releases
        }
        if (type != XCB_KEY_PRESS)
            return false;
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (key->event != root_)
            return false;
        for (auto &[token, grab] : grabs_) {
            if (key->detail != grab.keycode ||
                (key->state & keyMasks & ~grab.locks) != grab.modifiers)
                continue;
            // A held key repeats: as release and press at the same moment, or as presses
            // alone. One physical press is one hot-key press, as on other desktops.
            const bool repeat = grab.heldSinceRegistration || grab.down ||
                                (grab.lastRelease && *grab.lastRelease == key->time);
            grab.down = true;
            if (!repeat) {
                const HotKeyEvent press{grab.identity};
                handlers_.dispatch(&press);
            }
            return true;
        }
        return false;
    }

private:
    struct Grab {
        xcb_keycode_t keycode = 0;
        uint16_t modifiers = 0;
        uint16_t locks = 0;
        HotKeyIdentity identity;
        std::vector<uint16_t> masks; // the grabs actually held
        // Key state, to tell a held key's repeats from new presses.
        bool down = false;
        bool heldSinceRegistration = false;
        std::optional<xcb_timestamp_t> lastRelease;
    };

    // Releases reach the root while a grab is active and Nuvel's windows otherwise; any
    // of them ends the key's hold.
    void noteRelease(const xcb_key_release_event_t &key)
    {
        for (auto &[token, grab] : grabs_) {
            if (key.detail != grab.keycode)
                continue;
            grab.down = false;
            grab.heldSinceRegistration = false;
            grab.lastRelease = key.time;
        }
    }

    // WORKAROUND (X11): a grab made while its key is held down (a shortcut just recorded
    // by pressing it) would take the key's repeats as presses.
    bool isKeyDown(xcb_keycode_t keycode) const
    {
        const Reply<xcb_query_keymap_reply_t> keymap(
            xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr));
        return keymap && (keymap->keys[keycode / 8] & (1u << (keycode % 8)));
    }

    // Waits for each ungrab, so another client can take the combination the moment
    // this returns.
    void release(const Grab &grab)
    {
        std::vector<xcb_void_cookie_t> cookies;
        for (const uint16_t mask : grab.masks)
            cookies.push_back(xcb_ungrab_key_checked(connection_, grab.keycode, root_, mask));
        for (const auto cookie : cookies)
            Reply<xcb_generic_error_t>(xcb_request_check(connection_, cookie));
    }

    void releaseAll()
    {
        for (const auto &[token, grab] : grabs_)
            release(grab);
        grabs_.clear();
    }

    xcb_connection_t *connection_;
    xcb_window_t root_;
    HotKeyHandlerChain handlers_;
    std::map<Token, Grab> grabs_;
    Token nextToken_ = 1;
};

} // namespace

std::unique_ptr<HotKeyService> makeX11HotKeys()
{
    // The same binary runs on Wayland, where there is no X connection to grab keys on.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return nullptr;
    return std::make_unique<X11HotKeys>(connection, screen->root);
}

} // namespace platform
