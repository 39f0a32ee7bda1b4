#include "platform/x11/X11KeyboardLayout.h"

#include "platform/qt/KeyCodes.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <array>
#include <optional>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace platform {

namespace {

// XKB event kinds, from the second byte of every XKB event. (xcb/xkb.h itself does not
// compile as C++: it has a member named `explicit`.)
constexpr uint8_t xkbNewKeyboardNotify = 0;
constexpr uint8_t xkbMapNotify = 1;

struct ContextFree {
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};
struct StateFree {
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
};

class X11KeyboardLayout final : public KeyboardLayout, public QAbstractNativeEventFilter {
public:
    explicit X11KeyboardLayout(xcb_connection_t *connection)
        : connection_(connection)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11KeyboardLayout() override
    {
        // The application object may already be gone when this runs at shutdown, and there is then
        // no filter list to leave.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    std::optional<QString> translate(quint16 keyCode) const override
    {
        const std::optional<quint32> linuxKeycode = keycodes::toLinux(keyCode);
        if (!linuxKeycode || !ensureKeymap())
            return std::nullopt;
        // A fresh state: no modifier held and no lock on, the first layout group.
        std::array<char, 64> text{};
        // The return value is the length the text needs without its terminator, even when the
        // buffer is too small. So 63 bytes is the longest result accepted, 64 or more means the
        // text was cut, and 0 means the key types nothing.
        const int length =
            xkb_state_key_get_utf8(state_.get(), *linuxKeycode, text.data(), text.size());
        if (length <= 0 || size_t(length) >= text.size())
            return std::nullopt;
        return QString::fromUtf8(text.data(), length);
    }

    // Qt has the server send it keymap changes on the shared connection; a new keyboard
    // or a new layout makes the next translation read the keymap again.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (!xkb_ || (event->response_type & 0x7f) != xkb_->event)
            return false;
        const uint8_t xkbType = event->pad0;
        if (xkbType == xkbNewKeyboardNotify || xkbType == xkbMapNotify)
            stale_ = true;
        return false;
    }

private:
    // The server's keyboard extension, set up at the first translation: nothing asks for
    // a key's text before the launch is over, and the set-up waits on the server.
    struct Xkb {
        int32_t device = -1;
        uint8_t event = 0;
        std::unique_ptr<xkb_context, ContextFree> context;
    };

    bool ensureXkb() const
    {
        if (xkbTried_)
            return bool(xkb_);
        xkbTried_ = true;
        Xkb xkb;
        if (!xkb_x11_setup_xkb_extension(
                connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkb.event, nullptr))
            return false;
        xkb.device = xkb_x11_get_core_keyboard_device_id(connection_);
        xkb.context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (xkb.device < 0 || !xkb.context)
            return false;
        xkb_ = std::move(xkb);
        return true;
    }

    bool ensureKeymap() const
    {
        if (!ensureXkb())
            return false;
        if (state_ && !stale_)
            return true;
        stale_ = false;
        state_.reset();
        keymap_.reset(xkb_x11_keymap_new_from_device(xkb_->context.get(), connection_, xkb_->device,
                                                     XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (keymap_)
            state_.reset(xkb_state_new(keymap_.get()));
        return bool(state_);
    }

    xcb_connection_t *connection_;
    mutable bool xkbTried_ = false;
    mutable std::optional<Xkb> xkb_;
    mutable std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
    mutable std::unique_ptr<xkb_state, StateFree> state_;
    mutable bool stale_ = true;
};

} // namespace

std::unique_ptr<KeyboardLayout> makeX11KeyboardLayout()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11KeyboardLayout>(x11->connection());
}

} // namespace platform
