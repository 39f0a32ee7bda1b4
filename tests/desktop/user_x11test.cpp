// Nuvel used as a person would, on a real X desktop with a tray (scripts/with-desktop.sh):
// the tray item, its window, a breath, the settings window, language and theme.
#include "app/NuvelApp.h"
#include "app/model/BreathModel.h"
#include "app/panel/BreathPanelController.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/MenuView.h"
#include "app/tray/MenuWindow.h"
#include "platform/Appearance.h"
#include "platform/HotKeyService.h"
#include "platform/linux/LinuxServices.h"
#include "support/NuvelProcess.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    process.waitForFinished(5000);
}

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// Whether the widget of this process at a point of the screen has seen the pointer come
// in (the tray item's own window included).
bool pointerSeenAt(const QPoint &point)
{
    const QWidget *under = QApplication::widgetAt(point);
    return under && under->underMouse();
}

// A real click at a point on the screen, once the widget there has seen the pointer.
void clickAt(const QPoint &point)
{
    xdotool({"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())});
    EXPECT_TRUE(waitFor([&] { return pointerSeenAt(point); }))
        << "nothing here under " << point.x() << "," << point.y();
    xdotool({"click", "1"});
}

void click(QWidget *widget)
{
    clickAt(widget->mapToGlobal(widget->rect().center()));
}

QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

bool showsText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text)
            return true;
    return false;
}

// The accessible name of the item's window in the XEmbed tray.
QString trayItemName()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"QSystemTrayIconSys")
            return widget->accessibleName();
    return {};
}

} // namespace

TEST(UserOnDesktop, TrayWindowBreathSettingsLanguageThemeAndQuit)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under scripts/with-desktop.sh";
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    // A user who has launched Nuvel before: the first launch's note would open the window.
    apptest::markLaunchedBefore(qEnvironmentVariable("XDG_CONFIG_HOME"));
    const platform::LinuxServices session;
    NuvelApp app(session.services(), UpdateLookup::Endpoint{});
    BreathModel &model = app.model();
    app.launch();
    ASSERT_TRUE(waitFor([&] { return app.trayIcon()->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.trayIcon()->geometry().isEmpty(); }, 10000));
    // The tray embeds the item in steps: the item's own window is where its geometry says.
    ASSERT_TRUE(waitFor([&] {
        const QWidget *item = QApplication::widgetAt(app.trayIcon()->geometry().center());
        return item && item->objectName() == u"QSystemTrayIconSys";
    }));
    EXPECT_TRUE(waitFor([&] { return app.hotKey().state().registered; }));

    // Click the tray item: its window opens next to it.
    const QRect item = app.trayIcon()->geometry();
    clickAt(item.center());
    MenuWindow &menu = app.menuWindow();
    ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
    const QRect shown = menu.frameGeometry();
    EXPECT_LE(std::abs(shown.top() - item.bottom()), 40) << "hangs below the top tray";
    EXPECT_TRUE(menu.screen()->availableGeometry().contains(shown)) << "kept on screen";

    // Start starts a breath, and the subtitle follows it.
    QPushButton *start = buttonWithText(&menu, "Start");
    ASSERT_TRUE(start);
    click(start);
    ASSERT_TRUE(waitFor([&] { return model.breath().step() == BreathModel::Step::inhale; }));
    QWidget *panel = app.panel().panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(waitFor([&] { return panel->isVisible(); }));
    EXPECT_TRUE(waitFor([&] { return app.trayIcon()->toolTip() == "Inhale"; }));
    EXPECT_EQ(trayItemName(), "Inhale") << "the label, for screen readers";
    // The panel came to the front, and the tray item's window went away on losing the
    // focus. Once its guard against the click that took the focus has passed, the tray
    // item opens the window again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    ASSERT_TRUE(waitFor([&] { return !menu.isVisible(); }));
    QTest::qWait(int(MenuWindow::reopenGuardMs));
    clickAt(item.center());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    EXPECT_TRUE(waitFor([&] { return showsText(&menu, "Inhale"); }));
    EXPECT_TRUE(buttonWithText(&menu, "End"));

    // Settings opens the settings window.
    QPushButton *settingsButton = buttonWithText(&menu, "Settings");
    ASSERT_TRUE(settingsButton);
    click(settingsButton);
    ASSERT_TRUE(waitFor([&] { return app.settingsWindow() && app.settingsWindow()->isVisible(); }));
    QWidget *settings = app.settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_EQ(settings->windowTitle(), "Nuvel Settings");
    auto *view = settings->findChild<SettingsView *>();
    ASSERT_TRUE(view);

    // Switching to Chinese retitles it and changes the tray label at once.
    QComboBox *language = view->form()->languagePicker();
    click(language);
    ASSERT_TRUE(waitFor([&] { return language->view()->isVisible(); })) << "its list opened";
    xdotool({"key", "Down", "Return"});
    ASSERT_TRUE(waitFor([&] { return model.settings().languageChoice() == LanguageChoice::zh; }));
    EXPECT_TRUE(waitFor([&] { return settings->windowTitle() == "澄息设置"; }));
    EXPECT_TRUE(waitFor([&] {
        return app.trayIcon()->toolTip() == "吸气" || app.trayIcon()->toolTip() == "呼气";
    }));
    EXPECT_EQ(panel->windowTitle(), "澄息");

    // Dark turns every open window dark.
    QComboBox *theme = view->form()->themePicker();
    click(theme);
    ASSERT_TRUE(waitFor([&] { return theme->view()->isVisible(); })) << "its list opened";
    xdotool({"key", "Down", "Down", "Return"});
    ASSERT_TRUE(waitFor([&] { return model.settings().theme() == ThemeChoice::dark; }));
    for (QWidget *window : {settings, panel, static_cast<QWidget *>(&menu)})
        EXPECT_TRUE(platform::isDark(window)) << window->windowTitle().toStdString();

    // Quit quits and releases the shortcut.
    model.breath().halt();
    app.showMenuWindow();
    QPushButton *quit = buttonWithText(&menu, "退出");
    ASSERT_TRUE(quit);
    click(quit);
    // Quit ends the event loop with status 0; a loop that outlives the timer ends with
    // another status, so a Quit that does nothing fails here.
    constexpr int quitIgnored = 99;
    QTimer::singleShot(3000, qApp, [] { QCoreApplication::exit(quitIgnored); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "Quit did not end the program";
    EXPECT_FALSE(app.hotKey().state().registered);
    EXPECT_FALSE(app.hotKey().state().handlerInstalled);
}
