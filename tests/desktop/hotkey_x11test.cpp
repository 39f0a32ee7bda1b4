#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
#include "platform/HotKeyService.h"
#include "platform/KeyboardLayout.h"
#include "platform/linux/LinuxServices.h"
#include "support/HotKeyHolder.h"
#include "support/NextTurn.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace x11test;

namespace {
constexpr quint32 cmd = BreathHotKey::command;
constexpr quint32 shift = BreathHotKey::shift;
constexpr int timeout = 5000;
} // namespace

// The real X11 backend, a model with its shortcut's registration (its breath on a
// recording stage) and the real main queue: the shortcut as Nuvel registers it at launch.
class HotKeyX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            << "needs an X11 session (scripts/with-desktop.sh)";
        model_.breath().setStage(&stage_);
        shortcut_.registerAtLaunch(model_.shortcut().hotKeyCode(),
                                   model_.shortcut().hotKeyModifiers());
        ASSERT_TRUE(mainQueueCaughtUp(services_.mainQueue)) << "the launch's later registration";
        ASSERT_TRUE(shortcut_.state().registered);
    }

    void TearDown() override
    {
        shortcut_.unregisterAll();
        model_.breath().halt();
        // Jobs posted before the end run while the model and its registration are here.
        EXPECT_TRUE(mainQueueCaughtUp(services_.mainQueue));
    }

    BreathModel &model() { return model_; }

    // Presses the keys and waits for a breath to start.
    bool startsBreath(const QString &keys)
    {
        model_.breath().halt();
        if (!key(keys))
            return false;
        return QTest::qWaitFor([this] { return model_.breath().running(); }, timeout);
    }

    const platform::LinuxServices session_;
    const platform::Services services_ = session_.services();
    RecordingStage stage_;
    BreathHotKey shortcut_{services_.hotKeys, services_.mainQueue, services_.keyboardLayout};
    BreathModel model_{shortcut_, breathServices(services_)};
};

TEST_F(HotKeyX11Test, SuperYStartsABreathThenBringsThePanelForward)
{
    ASSERT_TRUE(startsBreath(QStringLiteral("super+y")));
    EXPECT_EQ(stage_.presented, 1);
    const BreathTask *task = model().breath().task();

    // Brought forward on the breath's own stage.
    ASSERT_TRUE(key(QStringLiteral("super+y")));
    EXPECT_TRUE(QTest::qWaitFor([this] { return stage_.presented == 2; }, timeout));
    EXPECT_EQ(model().breath().task(), task) << "the breath goes on, not restarted";
    EXPECT_TRUE(model().breath().running());
}

TEST_F(HotKeyX11Test, AHeldShortcutIsOnePress)
{
    int presses = 0;
    platform::HotKeyService &service = services_.hotKeys;
    const auto counter = service.installHandler([&presses](const platform::HotKeyEvent *) {
        ++presses;
        return platform::HotKeyService::eventNotHandled; // on to Nuvel's handler
    });
    ASSERT_TRUE(counter);
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("super+y")}));
    QTest::qWait(1000); // held past the repeat delay
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("super+y")}));
    // A second press after the hold: once it is seen, every repeat the hold could have
    // sent would have been seen before it.
    ASSERT_TRUE(key(QStringLiteral("super+y")));
    ASSERT_TRUE(QTest::qWaitFor([&presses] { return presses >= 2; }, timeout));
    EXPECT_EQ(presses, 2) << "the hold counted once, the second press once";
    EXPECT_TRUE(model().breath().running());
    service.removeHandler(*counter);
}

TEST_F(HotKeyX11Test, WorksWithNumLockAndWithCapsLockOn)
{
    const struct {
        const char *keys;
        bool numLock;
        bool capsLock;
    } cases[] = {
        {"Num_Lock", true, false}, {"Caps_Lock", false, true}, {"Num_Lock Caps_Lock", true, true}};
    for (const auto &c : cases) {
        const QString toggle = QString::fromLatin1(c.keys);
        ASSERT_TRUE(key(toggle));
        ASSERT_EQ(numLockOn(), c.numLock) << c.keys;
        ASSERT_EQ(capsLockOn(), c.capsLock) << c.keys;
        EXPECT_TRUE(startsBreath(QStringLiteral("super+y"))) << c.keys;
        ASSERT_TRUE(key(toggle));
        ASSERT_FALSE(numLockOn());
        ASSERT_FALSE(capsLockOn());
    }
}

TEST_F(HotKeyX11Test, OtherCombinationsAndOtherClientsStayAlone)
{
    EXPECT_EQ(tryGrab(16, superMask), u"taken") << "Nuvel holds Super+Y";
    model().breath().halt();
    // Presses of the shortcut stop at this handler, so the last one, Super+Y itself, is a
    // sentinel: once it is seen, the keys before it would have been seen too.
    int presses = 0;
    platform::HotKeyService &service = services_.hotKeys;
    const auto counter = service.installHandler([&presses](const platform::HotKeyEvent *) {
        ++presses;
        return platform::HotKeyService::noError;
    });
    ASSERT_TRUE(counter);
    ASSERT_TRUE(key(QStringLiteral("super+shift+y")));
    ASSERT_TRUE(key(QStringLiteral("y")));
    ASSERT_TRUE(key(QStringLiteral("super+y")));
    ASSERT_TRUE(QTest::qWaitFor([&presses] { return presses >= 1; }, timeout));
    EXPECT_EQ(presses, 1) << "only Super+Y reached the shortcut";
    EXPECT_FALSE(model().breath().running());
    service.removeHandler(*counter);
}

TEST_F(HotKeyX11Test, ShortcutHeldByAnotherClientIsTaken)
{
    {
        const Holder holder(40, superMask | shiftMask);
        ASSERT_TRUE(holder.holds());
        EXPECT_FALSE(model().shortcut().setShortcut(40, cmd | shift));
        EXPECT_EQ(model().shortcut().hotKeyRejection(), HotKeyRejection::taken);
        EXPECT_EQ(model().shortcut().hotKeyCode(), 16);
        EXPECT_TRUE(startsBreath(QStringLiteral("super+y"))) << "Super+Y goes on working";
    }
    // Once the other client lets go, the combination is free for Nuvel.
    EXPECT_TRUE(model().shortcut().setShortcut(40, cmd | shift));
    EXPECT_TRUE(startsBreath(QStringLiteral("super+shift+k")));
    EXPECT_EQ(tryGrab(16, superMask), u"held") << "Super+Y was given back";
    EXPECT_TRUE(model().shortcut().setShortcut(16, cmd));
}

TEST_F(HotKeyX11Test, QuittingGivesTheShortcutBack)
{
    ASSERT_EQ(tryGrab(16, superMask), u"taken");
    shortcut_.unregisterAll();
    EXPECT_FALSE(shortcut_.state().registered);
    EXPECT_FALSE(shortcut_.state().handlerInstalled);
    EXPECT_EQ(tryGrab(16, superMask), u"held");
    EXPECT_EQ(tryGrab(16, superMask | 0x02), u"held") << "and its CapsLock variant";
}

// What the keyboard-layout service reads from the server's keymap.
TEST(KeyboardLayoutX11Test, GlyphsOutsideTheTableFollowTheLayout)
{
    const platform::LinuxServices session;
    const platform::Services services = session.services();
    const platform::KeyboardLayout &layout = services.keyboardLayout;
    const BreathHotKey shortcut(services.hotKeys, services.mainQueue, layout);
    const auto setLayout = [](const QStringList &arguments) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), arguments), 0);
    };
    setLayout({QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-option"), ""});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return layout.translate(16) == u"y" && !shortcut.glyph(83, false).has_value(); },
        timeout));
    EXPECT_EQ(layout.translate(53), QStringLiteral("\x1b"));
    EXPECT_EQ(shortcut.glyph(53, false), std::nullopt) << "Escape types a control character";
    EXPECT_EQ(shortcut.rejection(53, cmd), HotKeyRejection::unusable);
    EXPECT_EQ(shortcut.glyph(83, false), std::nullopt) << "keypad 1 without NumLock is End";
    EXPECT_EQ(shortcut.glyph(10, false), QStringLiteral("<")) << "the ISO key";
    EXPECT_EQ(shortcut.glyph(16, false), QStringLiteral("Y"));

    // A keypad that always types digits, and a layout whose top-row keys differ.
    setLayout({QStringLiteral("-layout"), QStringLiteral("de"), QStringLiteral("-option"),
               QStringLiteral("numpad:mac")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return shortcut.glyph(83, false).has_value(); }, timeout));
    EXPECT_EQ(shortcut.glyph(83, false), QStringLiteral("1"));
    EXPECT_EQ(shortcut.label(83, cmd, false), QStringLiteral("Super+1"));
    EXPECT_EQ(shortcut.rejection(83, cmd), std::nullopt);
    EXPECT_EQ(shortcut.glyph(16, false), QStringLiteral("Y")) << "the table, not the layout's Z";
    EXPECT_EQ(shortcut.glyph(50, false), QStringLiteral("`"));
    EXPECT_EQ(layout.translate(16), QStringLiteral("z"));

    setLayout({QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-option"), ""});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shortcut.glyph(83, false).has_value(); }, timeout));
}
