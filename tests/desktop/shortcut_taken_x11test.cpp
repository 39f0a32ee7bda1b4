// Another program holds Super+Y when Nuvel starts. The launch stays silent, but nothing
// offers the dead shortcut: the tray window shows no hint, and the settings row says the
// shortcut is taken and offers Change, through which another one is picked.
#include "app/NuvelApp.h"
#include "app/model/BreathModel.h"
#include "app/settings/HotKeyRecorder.h"
#include "app/settings/SettingsForm.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/MenuView.h"
#include "app/update/UpdateCenter.h"
#include "platform/linux/LinuxServices.h"
#include "support/Fakes.h"
#include "support/HotKeyHolder.h"
#include "support/NextTurn.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace x11test;

namespace {

constexpr quint32 cmd = BreathHotKey::command;
constexpr quint32 ctrl = BreathHotKey::control;
constexpr quint32 opt = BreathHotKey::option;
constexpr int timeout = 5000;

// The tray window's shortcut hint, when it shows one.
std::optional<QString> hint(const MenuView &menu)
{
    const QString start = QStringLiteral(" start");
    for (const QLabel *label : menu.findChildren<QLabel *>()) {
        if (label->text().endsWith(start))
            return label->isHidden() ? std::nullopt : std::optional(label->text());
    }
    return std::nullopt;
}

QStringList visibleWindows()
{
    QStringList shown;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            shown << window->metaObject()->className() + QStringLiteral(" ") +
                         window->windowTitle();
    }
    return shown;
}

} // namespace

TEST(ShortcutTakenAtLaunch, NoHintTheTakenSentenceAndChangePicksAnother)
{
    ASSERT_TRUE(qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        << "needs an X11 session (scripts/with-desktop.sh)";
    const platform::LinuxServices session;
    const platform::Services services = session.services();
    RecordingStage stage;
    BreathHotKey shortcut(services.hotKeys, services.mainQueue, services.keyboardLayout);
    BreathModel model(shortcut, breathServices(services));
    model.breath().setStage(&stage);
    Holder holder(16, superMask);
    ASSERT_TRUE(holder.holds());

    shortcut.registerAtLaunch(model.shortcut().hotKeyCode(), model.shortcut().hotKeyModifiers());
    ASSERT_TRUE(mainQueueCaughtUp(services.mainQueue)) << "the launch's later registration";
    EXPECT_FALSE(shortcut.state().registered);
    EXPECT_FALSE(shortcut.state().retryPending) << "held by another program: final";
    EXPECT_EQ(shortcut.status().standing, BreathHotKey::Standing::taken);
    EXPECT_EQ(visibleWindows(), QStringList()) << "the launch tells nothing";
    EXPECT_FALSE(model.shortcut().hotKeyRejection()) << "no refusal was proposed by the user";

    fakes::HttpsClient https;
    fakes::Browser browser;
    UpdateCenter updates(UpdateLookup::Endpoint{}, https, browser, services.desktop);
    MenuView menu(model, updates, [](const QString &) {});
    menu.show();
    SettingsForm form(model, services.keyMonitors);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    HotKeyRecorder *recorder = form.recorder();
    EXPECT_EQ(hint(menu), std::nullopt);
    EXPECT_TRUE(recorder->isVisible());
    EXPECT_TRUE(form.shortcutCommand()->isHidden());
    EXPECT_EQ(recorder->shortcutLabel()->text(), shortcut.label(16, cmd, false));
    EXPECT_EQ(recorder->button()->text(), "Change");
    EXPECT_EQ(form.shortcutFooter()->text(), "That shortcut is already used.");

    // Change, then a combination nobody holds: it works, and is offered again.
    QTest::mouseClick(recorder->button(), Qt::LeftButton);
    ASSERT_TRUE(recorder->recording());
    ASSERT_TRUE(nextTurnRan());
    EXPECT_EQ(form.shortcutFooter()->text(), "Pressing again during a breath does not restart it.");
    ASSERT_TRUE(key(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->recording(); }, timeout));
    ASSERT_TRUE(nextTurnRan());
    EXPECT_EQ(shortcut.status().standing, BreathHotKey::Standing::registered);
    const QString label = shortcut.label(40, ctrl | opt, false);
    EXPECT_EQ(recorder->shortcutLabel()->text(), label);
    EXPECT_EQ(hint(menu), label + " start");
    EXPECT_EQ(form.shortcutFooter()->text(), "Pressing again during a breath does not restart it.");
    ASSERT_TRUE(key(QStringLiteral("ctrl+alt+k")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.breath().running(); }, timeout));

    shortcut.unregisterAll();
    model.breath().halt();
}
