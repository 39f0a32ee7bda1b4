#pragma once

// Helpers for the tests that press real keys on a real X server: xdotool for the keys,
// and hotkey_holder as a second X client that holds a combination.

#include "app/model/BreathModel.h"
#include "app/panel/BreathPanelController.h"
#include "platform/qt/KeyCodes.h"
#include "support/RecordingStage.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace x11test {

// X modifier masks, as hotkey_holder takes them.
inline constexpr int shiftMask = 0x01;
inline constexpr int superMask = 0x40;

// Runs xdotool and waits for it, so the keys are in the X server's queue on return.
inline bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Presses and releases each space-separated chord in turn ("super+y", "Num_Lock y").
inline bool key(const QString &keys)
{
    return xdotool(QStringList{QStringLiteral("key")} + keys.split(u' '));
}

// The X server's current modifier state, locks included.
inline int modifierState()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr),
        &std::free);
    return reply ? reply->mask : 0;
}

// CapsLock sets Lock; NumLock sets Mod2 in the server's default keymap.
inline bool capsLockOn()
{
    return modifierState() & XCB_MOD_MASK_LOCK;
}
inline bool numLockOn()
{
    return modifierState() & XCB_MOD_MASK_2;
}

inline QString holderPath()
{
    return QStringLiteral(NUVEL_TEST_PROGRAMS_DIR "/hotkey_holder");
}

// The X keycode of an ANSI virtual key code.
inline QString x11Keycode(quint16 keyCode)
{
    return QString::number(platform::keycodes::toLinux(keyCode).value_or(0));
}

// Whether another client could grab the combination right now ("held") or not ("taken").
inline QString tryGrab(quint16 keyCode, int mask)
{
    QProcess holder;
    holder.start(holderPath(),
                 {x11Keycode(keyCode), QString::number(mask), QStringLiteral("--try")});
    holder.waitForFinished();
    return QString::fromUtf8(holder.readAllStandardOutput()).trimmed();
}

// A second X client holding a combination until it is destroyed.
class Holder {
public:
    Holder(quint16 keyCode, int mask)
    {
        process_.start(holderPath(), {x11Keycode(keyCode), QString::number(mask)});
        process_.waitForReadyRead(5000);
        answer_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~Holder()
    {
        process_.closeWriteChannel();
        process_.waitForFinished(5000);
    }
    bool holds() const { return answer_ == u"held"; }

private:
    QProcess process_;
    QString answer_;
};

// Stands in for the breath panel during a breath, so the real panel appears only when the
// shortcut brings it forward.
} // namespace x11test
