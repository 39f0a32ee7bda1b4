#include "app/model/BreathModel.h"
#include "app/settings/HotKeyRecorder.h"
#include "app/settings/SettingsForm.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/MenuView.h"
#include "app/update/UpdateCenter.h"
#include "platform/PreferenceStore.h"
#include "platform/linux/LinuxServices.h"
#include "platform/qt/NoHotKeys.h"
#include "platform/qt/SessionType.h"
#include "platform/qt/WindowSystem.h"
#include "platform/wayland/PortalHotKeys.h"
#include "platform/wayland/PortalTriggers.h"
#include "support/NextTurn.h"
#include "support/RecordingStage.h"
#include "support/StandInPortal.h"
#include "support/TestPlatform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

namespace {

using platform::HotKeyIdentity;
using platform::HotKeyService;
constexpr quint32 cmd = BreathHotKey::command;
constexpr quint32 shift = BreathHotKey::shift;
constexpr quint32 opt = BreathHotKey::option;
constexpr quint32 ctrl = BreathHotKey::control;
const QString ourShortcut = QStringLiteral("nuve-1");
using Standing = BreathHotKey::Standing;

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 5000);
}

} // namespace

TEST(SessionTypeTest, WaylandSessionsAreKnownEvenThroughXWayland)
{
    using platform::SessionType;
    const struct {
        const char *xdgSessionType;
        const char *waylandDisplay;
        SessionType expected;
    } cases[] = {
        {"wayland", "", SessionType::wayland},      {"wayland", "wayland-0", SessionType::wayland},
        {"x11", "wayland-0", SessionType::x11},     {"x11", "", SessionType::x11},
        {"", "wayland-0", SessionType::wayland},    {"", "", SessionType::x11},
        {"tty", "wayland-1", SessionType::wayland}, {"tty", "", SessionType::x11},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::sessionType(c.xdgSessionType, c.waylandDisplay), c.expected)
            << c.xdgSessionType << " / " << c.waylandDisplay;
}

// A Wayland session runs Nuvel on XWayland when there is one, so that the panel can stay
// above other windows and come forward; a platform the user named is kept.
TEST(SessionTypeTest, WaylandSessionsWithXWaylandRunOnXcb)
{
    using platform::SessionType;
    const struct {
        SessionType session;
        const char *userChoice;
        const char *display;
        const char *chosen;
    } cases[] = {
        {SessionType::wayland, "", ":0", "xcb"},
        {SessionType::wayland, "", "", ""},
        {SessionType::wayland, "wayland", ":0", ""},
        {SessionType::wayland, "xcb", ":0", ""},
        {SessionType::x11, "", ":0", ""},
        {SessionType::x11, "", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::windowSystemFor(c.session, c.userChoice, c.display), c.chosen)
            << c.userChoice << " / " << c.display;
}

TEST(PortalTriggerTest, NamesCombinationsAsShortcutTriggers)
{
    fakes::KeyboardLayout layout;
    layout.keys = {
        {10, QStringLiteral("§")}, {52, QStringLiteral("ab")}, {71, QStringLiteral("é")}};
    const struct {
        quint16 keyCode;
        quint32 modifiers;
        std::optional<QString> trigger;
    } cases[] = {
        {16, cmd, QStringLiteral("LOGO+y")},
        {40, ctrl | opt, QStringLiteral("CTRL+ALT+k")},
        {43, cmd | shift, QStringLiteral("SHIFT+LOGO+comma")},
        {126, cmd | shift | opt | ctrl, QStringLiteral("CTRL+ALT+SHIFT+LOGO+Up")},
        {96, ctrl, QStringLiteral("CTRL+F5")},
        {29, cmd, QStringLiteral("LOGO+0")},
        {83, cmd, QStringLiteral("LOGO+KP_1")},
        {10, cmd, QStringLiteral("LOGO+section")}, // named from the layout
        {71, ctrl, QStringLiteral("CTRL+eacute")},
        {52, cmd, std::nullopt},  // the layout types two characters
        {127, cmd, std::nullopt}, // no such key
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::portalTrigger(c.keyCode, c.modifiers, layout), c.trigger)
            << "key " << c.keyCode << " modifiers " << c.modifiers;
    }
}

class PortalHotKeysTest : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no D-Bus session bus";
        ASSERT_TRUE(portal_.start());
    }

    void TearDown() override
    {
        if (shortcut_)
            shortcut_->unregisterAll();
        shortcut_.reset();
        service_.reset();
        portal_.stop();
        TestPlatform::TearDown();
    }

    // The portal backend, made on first use.
    platform::PortalHotKeys &service()
    {
        if (!service_)
            service_ =
                std::make_unique<platform::PortalHotKeys>(QDBusConnection::sessionBus(), layout_);
        return *service_;
    }
    // The shortcut's registration with the portal backend.
    BreathHotKey &shortcut()
    {
        if (!shortcut_)
            shortcut_ = std::make_unique<BreathHotKey>(service(), queue_, layout_);
        return *shortcut_;
    }

    // Records the identity of every press that reaches the service's handlers.
    std::vector<std::optional<HotKeyIdentity>> &recordPresses()
    {
        service().installHandler([this](const platform::HotKeyEvent *event) {
            presses_.push_back(event ? event->identity : std::nullopt);
            return HotKeyService::noError;
        });
        return presses_;
    }

    // A round trip to the portal, then a turn of the loop: every signal the portal sent
    // before has been handled by then.
    bool portalSignalsHandled()
    {
        portal_.calls();
        return nextTurnRan();
    }

    QString bindCall(const QString &session, const QString &trigger) const
    {
        return QStringLiteral("BindShortcuts %1 nuve-1=%2").arg(session, trigger);
    }

    StandInPortal portal_;
    std::unique_ptr<platform::PortalHotKeys> service_;
    std::unique_ptr<BreathHotKey> shortcut_;
    std::vector<std::optional<HotKeyIdentity>> presses_;
    std::unique_ptr<RecordingStage> stage_;
};

TEST_F(PortalHotKeysTest, LaunchBindsTheStoredShortcutInOneSession)
{
    service();
    shortcut().registerAtLaunch(16, cmd);
    queue_.runDue(); // the launch's second unregister-and-register, in the same turn
    ASSERT_TRUE(waitFor([&] { return service().bound(); }));

    const QString session = service().session();
    EXPECT_TRUE(session.startsWith(QStringLiteral("/org/freedesktop/portal/desktop/session/")));
    EXPECT_EQ(portal_.calls(),
              (QStringList{QStringLiteral("CreateSession"), bindCall(session, "LOGO+y")}));
    EXPECT_EQ(portal_.sessions(), QStringList{session});
    EXPECT_TRUE(shortcut().state().registered);
}

TEST_F(PortalHotKeysTest, ActivatedForOurSessionStartsABreath)
{
    stage_ = std::make_unique<RecordingStage>();
    BreathModel model(shortcut(), modelServices());
    model.breath().setStage(stage_.get());
    service();
    ASSERT_TRUE(shortcut().use(16, cmd, true));
    ASSERT_TRUE(waitFor([&] { return service().bound(); }));

    portal_.activate(service().session(), ourShortcut);
    ASSERT_TRUE(waitFor([&] { return queue_.pending() > 0; })) << "the press reached the handler";
    queue_.runDue();
    EXPECT_TRUE(model.breath().running());
    EXPECT_EQ(stage_->presented, 1);
}

TEST_F(PortalHotKeysTest, ActivatedForAnotherSessionOrShortcutDoesNothing)
{
    auto &presses = recordPresses();
    ASSERT_EQ(service().registerHotKey(16, cmd, BreathHotKey::identity).status,
              HotKeyService::noError);
    ASSERT_TRUE(waitFor([&] { return service().bound(); }));
    const QString session = service().session();

    portal_.activate(QStringLiteral("/org/freedesktop/portal/desktop/session/1_999/other"),
                     ourShortcut);
    portal_.activate(session, QStringLiteral("other-1"));
    portal_.activate(session, ourShortcut); // signals arrive in order: this one comes last
    ASSERT_TRUE(waitFor([&] { return !presses.empty(); }));
    ASSERT_TRUE(portalSignalsHandled());
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses.front(), BreathHotKey::identity);
}

TEST_F(PortalHotKeysTest, SessionClosedByThePortalIsRecreated)
{
    // Presses reach BreathHotKey's handler, which leaves its action on the main queue.
    service();
    ASSERT_TRUE(shortcut().use(16, cmd, true));
    ASSERT_TRUE(waitFor([&] { return service().bound(); }));
    const QString first = service().session();

    portal_.closeSession(first);
    ASSERT_TRUE(waitFor([&] { return service().bound() && portal_.calls().size() == 4; }));
    // The session keeps its name, by which some desktops list the shortcuts.
    const QString second = service().session();
    EXPECT_EQ(second, first);
    EXPECT_EQ(portal_.calls(),
              (QStringList{QStringLiteral("CreateSession"), bindCall(first, "LOGO+y"),
                           QStringLiteral("CreateSession"), bindCall(second, "LOGO+y")}));
    EXPECT_EQ(portal_.sessions(), QStringList{second});

    portal_.activate(second, ourShortcut);
    ASSERT_TRUE(waitFor([&] { return queue_.pending() > 0; }));
    ASSERT_TRUE(portalSignalsHandled());
    EXPECT_EQ(queue_.pending(), 1u) << "the new session's press counts once";
}

TEST_F(PortalHotKeysTest, ReleasingClosesTheSessionAndANewShortcutGetsAFreshOne)
{
    // Presses reach BreathHotKey's handler, which leaves its action on the main queue.
    service();
    ASSERT_TRUE(shortcut().use(16, cmd, true));
    ASSERT_TRUE(waitFor([&] { return service().bound(); }));
    const QString first = service().session();

    shortcut().releaseRegistration();
    ASSERT_TRUE(waitFor([&] { return portal_.sessions().isEmpty(); }));
    EXPECT_EQ(portal_.calls().last(), QStringLiteral("Close ") + first);
    portal_.activate(first, ourShortcut);
    ASSERT_TRUE(portalSignalsHandled());
    EXPECT_EQ(queue_.pending(), 0u) << "no press arrives for a released shortcut";

    ASSERT_TRUE(shortcut().use(40, ctrl | opt, false));
    ASSERT_TRUE(waitFor([&] { return service().bound(); }));
    const QStringList calls = portal_.calls();
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls.mid(calls.size() - 3),
              (QStringList{QStringLiteral("Close ") + first, QStringLiteral("CreateSession"),
                           bindCall(service().session(), "CTRL+ALT+k")}))
        << "a fresh session for the new shortcut";
    EXPECT_EQ(portal_.sessions(), QStringList{service().session()});
}

TEST_F(PortalHotKeysTest, RefusedSessionMeansCannotRegister)
{
    portal_.refuse(2);
    ASSERT_EQ(service().registerHotKey(16, cmd, BreathHotKey::identity).status,
              HotKeyService::noError)
        << "the answer is not known yet";
    ASSERT_TRUE(waitFor([&] { return !service().offersShortcuts(); }));
    EXPECT_EQ(portal_.calls(), QStringList{QStringLiteral("CreateSession")});
    EXPECT_EQ(service().registerHotKey(40, ctrl, {platform::fourCharCode("test"), 2}).status,
              HotKeyService::cannotRegister);
    EXPECT_FALSE(shortcut().use(16, cmd, false));
}

TEST_F(PortalHotKeysTest, APortalThatLeavesIsFollowedAndBindsTheSameKeyOnItsReturn)
{
    service();
    ASSERT_TRUE(shortcut().use(16, cmd, true));
    ASSERT_TRUE(waitFor([&] { return service().bound(); }));
    portal_.stop();
    ASSERT_TRUE(waitFor([&] { return shortcut().status().standing == Standing::away; }));
    EXPECT_TRUE(service().offersShortcuts()) << "away, not absent";
    EXPECT_TRUE(service().session().isEmpty());

    ASSERT_TRUE(portal_.start());
    ASSERT_TRUE(waitFor([&] { return shortcut().status().standing == Standing::registered; }));
    const QString session = service().session();
    EXPECT_EQ(portal_.calls(),
              (QStringList{QStringLiteral("CreateSession"), bindCall(session, "LOGO+y")}));
    portal_.activate(session, ourShortcut);
    ASSERT_TRUE(waitFor([&] { return queue_.pending() > 0; }));

    // Gone again, and a new shortcut asked for meanwhile: taken, and bound on the return.
    portal_.stop();
    ASSERT_TRUE(waitFor([&] { return shortcut().status().standing == Standing::away; }));
    EXPECT_TRUE(shortcut().use(40, ctrl, false));
    ASSERT_TRUE(portal_.start());
    ASSERT_TRUE(waitFor([&] { return service().bound(); }));
    EXPECT_EQ(portal_.calls().last(), bindCall(service().session(), "CTRL+k"));
}

TEST_F(PortalHotKeysTest, TheSessionsBackendIsChosenAtRunTime)
{
    // Offscreen is no X11 session: the portal decides.
    {
        const platform::LinuxServices session;
        EXPECT_NE(dynamic_cast<platform::PortalHotKeys *>(&session.services().hotKeys), nullptr);
    }

    // Without a portal the backend is still made, without waiting for the bus; it turns
    // unavailable once the bus says nobody is there.
    portal_.stop();
    const platform::LinuxServices session;
    HotKeyService &chosen = session.services().hotKeys;
    EXPECT_NE(dynamic_cast<platform::PortalHotKeys *>(&chosen), nullptr);
    EXPECT_EQ(chosen.registerHotKey(16, cmd, BreathHotKey::identity).status, HotKeyService::noError)
        << "taken while the portal has not answered";
    ASSERT_TRUE(waitFor([&] { return !chosen.offersShortcuts(); }));
    EXPECT_EQ(chosen.registerHotKey(40, ctrl, BreathHotKey::identity).status,
              HotKeyService::cannotRegister);
    BreathHotKey shortcut(chosen, queue_, layout_);
    EXPECT_FALSE(shortcut.use(16, cmd, false));
    EXPECT_EQ(shortcut.status().standing, BreathHotKey::Standing::unavailable);
}

// A portal that is slow to answer (one being started on demand, or busy) holds up
// nothing: the shortcut waits as pending and is bound once the portal answers.
TEST_F(PortalHotKeysTest, ASlowPortalHoldsUpNothing)
{
    portal_.pause();
    service();
    ASSERT_TRUE(shortcut().use(16, cmd, true));
    EXPECT_TRUE(service().offersShortcuts()) << "not known yet";
    EXPECT_EQ(shortcut().status().standing, BreathHotKey::Standing::pending);
    // Turns of the loop pass while the portal says nothing.
    ASSERT_TRUE(nextTurnRan());
    EXPECT_EQ(shortcut().status().standing, BreathHotKey::Standing::pending);

    portal_.resume();
    ASSERT_TRUE(waitFor([&] { return service().bound(); }));
    EXPECT_EQ(portal_.calls(), (QStringList{QStringLiteral("CreateSession"),
                                            bindCall(service().session(), "LOGO+y")}));
}

// What the user is shown of the shortcut while the portal answers: the settings row and
// the tray window's hint, on a model of their own.
class PortalShortcutShownTest : public PortalHotKeysTest {
protected:
    using Standing = BreathHotKey::Standing;

    void SetUp() override
    {
        PortalHotKeysTest::SetUp();
        if (IsSkipped())
            return;
        service();
        model_ = std::make_unique<BreathModel>(shortcut(), modelServices());
        form_ = std::make_unique<SettingsForm>(*model_, keyMonitors_);
        menu_ = std::make_unique<MenuView>(*model_, updates_, [](const QString &) {});
        form_->show();
        menu_->show();
    }

    void TearDown() override
    {
        menu_.reset();
        form_.reset();
        model_.reset();
        PortalHotKeysTest::TearDown();
    }

    void launch()
    {
        shortcut().registerAtLaunch(model_->shortcut().hotKeyCode(),
                                    model_->shortcut().hotKeyModifiers());
        queue_.runDue(); // the launch's second registration
    }

    // Waits for the standing, then for the model and the views to hear of it.
    bool standsAs(Standing standing)
    {
        return waitFor([this, standing] { return shortcut().status().standing == standing; }) &&
               nextTurnRan();
    }

    // The tray window's shortcut hint, when it shows one, once the views have heard of
    // every change so far.
    std::optional<QString> hint()
    {
        EXPECT_TRUE(nextTurnRan());
        for (const QLabel *label : menu_->findChildren<QLabel *>()) {
            if (label->text().endsWith(QStringLiteral(" start")) ||
                label->text().endsWith(QStringLiteral(" 开始")))
                return label->isHidden() ? std::nullopt : std::optional(label->text());
        }
        return std::nullopt;
    }

    // The recorder's text, or none when the row offers the command instead, once the
    // views have heard of every change so far.
    std::optional<QString> row()
    {
        EXPECT_TRUE(nextTurnRan());
        EXPECT_NE(form_->recorder()->isHidden(), form_->shortcutCommand()->isHidden());
        if (form_->recorder()->isHidden())
            return std::nullopt;
        return form_->recorder()->shortcutLabel()->text();
    }

    QString footer() const { return form_->shortcutFooter()->text(); }

    std::unique_ptr<BreathModel> model_;
    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
    std::unique_ptr<SettingsForm> form_;
    std::unique_ptr<MenuView> menu_;
};

TEST_F(PortalShortcutShownTest, TheKeysThePortalListsAreTheShortcutShown)
{
    launch();
    ASSERT_TRUE(standsAs(Standing::registered));
    EXPECT_EQ(shortcut().status().trigger, "Meta+y");
    EXPECT_EQ(row(), "Meta+y");
    EXPECT_EQ(hint(), "Meta+y start");
    EXPECT_EQ(footer(), "Pressing again during a breath does not restart it.");
}

// Some desktops take the shortcut on but leave its keys to the user, in their own
// settings: until the user has done so, nothing claims that a key works.
TEST_F(PortalShortcutShownTest, UnassignedKeysOfferTheCommandUntilTheUserAssignsThem)
{
    portal_.leaveKeysUnassigned();
    launch();
    ASSERT_TRUE(standsAs(Standing::unassigned));
    const QString session = service().session();
    EXPECT_EQ(portal_.calls(),
              (QStringList{QStringLiteral("CreateSession"), bindCall(session, "LOGO+y"),
                           QStringLiteral("ListShortcuts ") + session}));
    EXPECT_EQ(row(), std::nullopt);
    EXPECT_EQ(form_->shortcutCommand()->text(), "nuvel --breathe");
    EXPECT_EQ(footer(), "The desktop has not bound a key to Nuvel yet: give it one in the "
                        "keyboard settings, or bind the command above there.");
    EXPECT_EQ(hint(), std::nullopt);
    model_->settings().setLanguageChoice(LanguageChoice::zh);
    EXPECT_EQ(row(), std::nullopt);
    EXPECT_EQ(footer(), "桌面还没有为澄息绑定按键：请在系统的键盘设置里为它指定一个，"
                        "或为上面的命令绑定按键。");

    // The user assigns keys in the desktop's settings: shown at once, no restart.
    portal_.assign(session, ourShortcut, QStringLiteral("Meta+Y"));
    ASSERT_TRUE(standsAs(Standing::registered));
    EXPECT_EQ(shortcut().status().trigger, "Meta+Y");
    EXPECT_EQ(row(), "Meta+Y");
    EXPECT_EQ(hint(), "Meta+Y 开始");
    EXPECT_EQ(footer(), "正在进行时再按，不会重来。");
    EXPECT_EQ(service().session(), session) << "the same session goes on";
}

// The portal answers after setShortcut has returned: a refusal then (the user cancelled,
// or the portal said no) ends as a refusal at once does.
TEST_F(PortalShortcutShownTest, ARefusalAfterTheAnswerKeepsTheEarlierShortcut)
{
    launch();
    ASSERT_TRUE(standsAs(Standing::registered));
    ASSERT_TRUE(model_->shortcut().setShortcut(14, cmd | shift)); // Shift+Super+E, kept
    ASSERT_TRUE(standsAs(Standing::registered));
    ASSERT_EQ(preferences().intValue(QStringLiteral("nuvel.hotKeyCode")), 14);

    for (const uint response : {1u, 2u}) {
        SCOPED_TRACE(response);
        portal_.refuseBind(response);
        const qsizetype before = portal_.calls().size();
        EXPECT_TRUE(model_->shortcut().setShortcut(40, ctrl | opt)) << "not answered yet";
        EXPECT_EQ(shortcut().status().standing, Standing::pending);
        ASSERT_TRUE(waitFor([&] { return model_->shortcut().hotKeyRejection().has_value(); }));
        EXPECT_EQ(model_->shortcut().hotKeyRejection(), HotKeyRejection::taken);
        EXPECT_EQ(model_->shortcut().hotKeyCode(), 14);
        EXPECT_EQ(model_->shortcut().hotKeyModifiers(), cmd | shift);
        EXPECT_EQ(preferences().intValue(QStringLiteral("nuvel.hotKeyCode")), 14);
        EXPECT_EQ(preferences().intValue(QStringLiteral("nuvel.hotKeyModifiers")), cmd | shift);

        // The earlier shortcut is bound again and works.
        ASSERT_TRUE(standsAs(Standing::registered));
        EXPECT_EQ(shortcut().state().keyCode, 14u);
        QStringList binds;
        for (const QString &call : portal_.calls().mid(before)) {
            if (call.startsWith(QStringLiteral("BindShortcuts ")))
                binds << call.section(u' ', 2);
        }
        EXPECT_EQ(binds, (QStringList{"nuve-1=CTRL+ALT+k", "nuve-1=SHIFT+LOGO+e"}));
        EXPECT_EQ(row(), "SHIFT+Meta+e");
        EXPECT_EQ(footer(), "That shortcut is already used.");
        EXPECT_EQ(hint(), "SHIFT+Meta+e start");
    }
}

TEST_F(PortalShortcutShownTest, ACancelAtLaunchIsTakenWithoutRetries)
{
    portal_.refuseBind(1);
    launch();
    ASSERT_TRUE(standsAs(Standing::taken));
    queue_.advance(5); // past every retry there could be
    // A retry is sent on the next turn; the list is asked after it on the same bus.
    ASSERT_TRUE(nextTurnRan());
    const QStringList calls = portal_.calls();
    EXPECT_EQ(calls.filter(QStringLiteral("CreateSession")).size(), 1)
        << calls.join(u'|').toStdString();
    EXPECT_EQ(calls.filter(QStringLiteral("BindShortcuts")).size(), 1)
        << calls.join(u'|').toStdString();
    EXPECT_EQ(shortcut().status().standing, Standing::taken);
    EXPECT_TRUE(service().offersShortcuts()) << "the portal itself still takes shortcuts";
    EXPECT_EQ(row(), "Super+Y");
    EXPECT_FALSE(form_->recorder()->button()->isHidden());
    EXPECT_EQ(footer(), "That shortcut is already used.");
    EXPECT_EQ(hint(), std::nullopt);
}
