// Nuvel in a real KDE Plasma 5.27 session, on X11 (KWin on a private Xvfb) and on Wayland
// (KWin headless, Nuvel on its XWayland, the shortcut through KDE's portal, keys pressed
// through KWin's fake input). Each test starts one session and goes through the user's
// steps in it: a session takes long to start. Set NUVEL_PLASMA_SHOTS to a folder to keep
// the screenshots.
#include "support/Eventually.h"
#include "support/HostProcess.h"
#include "support/ImageDifference.h"
#include "support/NuvelProcess.h"
#include "support/PlasmaDesktop.h"
#include "support/WatcherProperties.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

const char *const skipped = "KDE Plasma (plasma-workspace, plasma-desktop, kwin-x11 or "
                            "kwin-wayland, qtwayland5, the KDE portal) or the X tools are not "
                            "installed (scripts/deps.sh test installs them)";

double lightness(const QImage &image, const QRect &area)
{
    if (image.isNull())
        return -1;
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += QColor(image.pixel(x, y)).lightnessF();
    return sum / (double(area.width()) * area.height());
}

void keep(const QImage &shot, const QString &name)
{
    const QString folder = qEnvironmentVariable("NUVEL_PLASMA_SHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        shot.save(QDir(folder).filePath(name));
}

bool writeSettings(const QString &configHome, const QByteArray &settings)
{
    QDir().mkpath(configHome + "/nuvel");
    QFile file(configHome + "/nuvel/nuvel.conf");
    return file.open(QIODevice::WriteOnly) && file.write("[General]\n" + settings) > 0;
}

// Plasma's dark look: Breeze Dark's colours in kdeglobals, and its shell theme.
bool makeDark(PlasmaDesktop &desktop)
{
    QFile colours(QStringLiteral("/usr/share/color-schemes/BreezeDark.colors"));
    return colours.open(QIODevice::ReadOnly) &&
           desktop.writeConfig("kdeglobals",
                               colours.readAll() + "\n[General]\nColorScheme=BreezeDark\n") &&
           desktop.writeConfig("plasmarc", "[Theme]\nname=breeze-dark\n");
}

QString theme(bool dark)
{
    return dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// The panel along the bottom, where the tray is.
constexpr int panelHeight = 44;
// The tray, left of the clock and the show-desktop button.
const QRect trayArea(PlasmaDesktop::screen.width() - 520,
                     PlasmaDesktop::screen.height() - panelHeight, 380, panelHeight);

// The tray area once it has looked the same for a while: the shell is done loading there.
QImage settledTray(const PlasmaDesktop &desktop)
{
    QImage last = desktop.grab();
    int still = 0;
    eventually(
        [&] {
            QThread::msleep(300);
            const QImage now = desktop.grab();
            still = changedArea(last, now, trayArea).isEmpty() ? still + 1 : 0;
            last = now;
            return still >= 4;
        },
        60000);
    return still >= 4 ? last : QImage();
}

// Nuvel's item in the tray: the tray puts a new item first, left of the others, which
// move over; so the item is the left end of what changed there once Nuvel registered it.
QRect trayIcon(const PlasmaDesktop &desktop, const QImage &before)
{
    if (!eventually([&] { return !changedArea(before, desktop.grab(), trayArea).isEmpty(); },
                    20000))
        return {};
    // The items slide over: measured once they are still.
    const QRect changed = changedArea(before, settledTray(desktop), trayArea);
    if (changed.isEmpty())
        return {};
    constexpr int iconSize = 22;
    return QRect(changed.left(), changed.top(), std::min(changed.width(), iconSize),
                 changed.height());
}

class PlasmaX11 : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(PlasmaX11, TheTrayWindowOpensAboveTheItemAndThePanelFloatsCentredOverWindows)
{
    if (!PlasmaDesktop::installed(PlasmaDesktop::Kind::x11))
        GTEST_SKIP() << skipped;
    const bool dark = GetParam();
    PlasmaDesktop desktop(PlasmaDesktop::Kind::x11);
    if (dark) {
        ASSERT_TRUE(makeDark(desktop));
    }
    ASSERT_TRUE(desktop.start()) << qPrintable(desktop.failure());
    const QDBusConnection bus = desktop.bus().connection();
    const QImage before = settledTray(desktop);
    ASSERT_FALSE(before.isNull()) << "the tray kept changing";

    ASSERT_TRUE(
        writeSettings(desktop.configHome(), "nuvel.theme=" + theme(dark).toLatin1() + "\n"));
    auto environment = desktop.session(desktopEnvironment(desktop.configHome()));
    environment.insert("XDG_CONFIG_HOME", desktop.configHome());
    Nuvel nuvel(environment, {});
    ASSERT_TRUE(eventually([&] { return registeredItems(bus).size() == 1; }, 20000));
    const QRect icon = trayIcon(desktop, before);
    ASSERT_FALSE(icon.isEmpty()) << "the tray shows no item";

    // A click on the item opens Nuvel's window just above the panel, over the item.
    ASSERT_TRUE(desktop.click(icon.center())) << icon.x() << "," << icon.y() << " " << icon.width();
    ASSERT_TRUE(eventually([&] { return desktop.nuvelWindows("Nuvel").size() == 1; }));
    const QRect window = desktop.nuvelWindows("Nuvel").front();
    EXPECT_LE(window.bottom(), PlasmaDesktop::screen.height() - panelHeight) << window.bottom();
    EXPECT_GE(window.bottom(), PlasmaDesktop::screen.height() - panelHeight - 16)
        << window.bottom();
    EXPECT_LE(window.left(), icon.center().x());
    EXPECT_GE(window.right(), icon.center().x());
    keep(desktop.grab(), QStringLiteral("plasma-tray-window-en-%1.png").arg(theme(dark)));
    ASSERT_TRUE(desktop.click(icon.center()));
    ASSERT_TRUE(eventually([&] { return desktop.nuvelWindows("Nuvel").empty(); }));

    // Another application's window, active.
    HostProcess other;
    ASSERT_TRUE(other.start({"xmessage", "-geometry", "900x560+60+60", "Another window"},
                            environment, QDir(desktop.configHome()).filePath("other.log")));
    ASSERT_TRUE(eventually([&] { return desktop.activeTitle() == "xmessage"; }, 20000))
        << desktop.activeTitle().toStdString();

    // Super+Y starts a breath: the panel comes up centred in the work area, active.
    ASSERT_TRUE(desktop.key("super+y"));
    ASSERT_TRUE(eventually([&] { return desktop.nuvelWindows("Nuvel").size() == 1; }));
    const QRect panel = desktop.nuvelWindows("Nuvel").front();
    EXPECT_NEAR(panel.center().x(), PlasmaDesktop::screen.width() / 2, 2);
    EXPECT_NEAR(panel.center().y(), (PlasmaDesktop::screen.height() - panelHeight) / 2, 20);
    EXPECT_TRUE(eventually([&] { return desktop.activeTitle() == "Nuvel"; }));

    // A click on the other window makes it active; the panel stays in front of it.
    ASSERT_TRUE(desktop.click({90, 500}));
    ASSERT_TRUE(eventually([&] { return desktop.activeTitle() == "xmessage"; }));
    const QImage over = desktop.grab();
    keep(over, QStringLiteral("plasma-panel-over-window-en-%1.png").arg(theme(dark)));
    const QString stacking = desktop.run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    const QString panelId =
        desktop.run({"xdotool", "search", "--onlyvisible", "--class", "nuvel"}).trimmed();
    const QString otherId = desktop.run({"xdotool", "search", "--name", "^xmessage$"}).trimmed();
    ASSERT_FALSE(panelId.isEmpty());
    ASSERT_FALSE(otherId.isEmpty());
    const auto hex = [](const QString &id) {
        return QStringLiteral("0x%1").arg(id.section(u'\n', 0, 0).toULongLong(), 0, 16);
    };
    EXPECT_GT(stacking.indexOf(hex(panelId)), stacking.indexOf(hex(otherId)))
        << "the panel is above the window: " << stacking.toStdString();

    // --breathe brings the running breath's panel forward and makes it active.
    Nuvel breathe(environment, {"--breathe"});
    ASSERT_TRUE(breathe.process().waitForFinished(10000));
    EXPECT_TRUE(eventually([&] { return desktop.activeTitle() == "Nuvel"; }));
    EXPECT_EQ(desktop.nuvelWindows("Nuvel").front(), panel);
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_TRUE(eventually([&] { return desktop.nuvelWindows("Nuvel").empty(); }));

    // A new shell takes over: the item comes back in its tray.
    const QStringList items = registeredItems(bus);
    const auto hosts = [&] {
        QStringList names;
        for (const QString &name : bus.interface()->registeredServiceNames().value())
            if (name.startsWith("org.kde.StatusNotifierHost-"))
                names << name;
        return names;
    };
    const QStringList oldHosts = hosts();
    ASSERT_TRUE(desktop.replaceShell());
    ASSERT_TRUE(eventually(
        [&] { return !hosts().isEmpty() && hosts() != oldHosts && registeredItems(bus) == items; },
        60000))
        << qPrintable(hosts().join(u' '));
    const QImage replaced = settledTray(desktop);
    ASSERT_FALSE(replaced.isNull()) << "the new shell's tray kept changing";
    EXPECT_FALSE(changedArea(before, replaced, trayArea).isEmpty())
        << "the new shell's tray shows the item";
}

INSTANTIATE_TEST_SUITE_P(Themes, PlasmaX11, ::testing::Values(false, true), [](const auto &info) {
    return std::string(info.param ? "dark" : "light");
});

namespace {

// kglobalaccel's component and actions the portal made for Nuvel's session.
QDBusMessage accelCall(const QDBusConnection &bus, const QString &path, const QString &interface,
                       const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"), path,
                                                       interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, 10000);
}

// The keys kglobalaccel has bound to Nuvel's action ("" when none or no such action).
QList<int> boundKeys(const QDBusConnection &bus)
{
    const QDBusMessage reply =
        accelCall(bus, "/kglobalaccel", "org.kde.KGlobalAccel", "shortcut",
                  {QVariant(QStringList{QStringLiteral("Nuvel"), QStringLiteral("nuve-1"),
                                        QString(), QString()})});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QList<int>>(reply.arguments().front());
}

// As the desktop's shortcut settings give the action keys.
bool assignKeys(const QDBusConnection &bus, int keys)
{
    return accelCall(bus, "/kglobalaccel", "org.kde.KGlobalAccel", "setForeignShortcut",
                     {QVariant(QStringList{QStringLiteral("Nuvel"), QStringLiteral("nuve-1"),
                                           QString(), QString()}),
                      QVariant::fromValue(QList<int>{keys})})
               .type() == QDBusMessage::ReplyMessage;
}

const QString fakeInput = QStringLiteral(NUVEL_TEST_PROGRAMS_DIR "/kwin_fake_input");
// Linux key codes, as KWin's fake input takes them.
const QString superY = QStringLiteral("125+21");
const QString ctrlAltB = QStringLiteral("29+56+48");

} // namespace

TEST(PlasmaWayland, TheTrayThePanelTheFontAndTheShortcutThroughThePortal)
{
    if (!PlasmaDesktop::installed(PlasmaDesktop::Kind::wayland))
        GTEST_SKIP() << skipped;
    if (!QFile::exists(fakeInput))
        GTEST_SKIP() << "kwin_fake_input was not built: plasma-wayland-protocols or "
                        "libwayland-dev is not installed (scripts/deps.sh test installs them)";
    PlasmaDesktop desktop(PlasmaDesktop::Kind::wayland);
    // A font of Plasma's choosing that no one else would choose.
    ASSERT_TRUE(
        desktop.writeConfig("kdeglobals", "[General]\nfont=DejaVu Serif,10,-1,5,50,0,0,0,0,0\n"));
    ASSERT_TRUE(desktop.start()) << qPrintable(desktop.failure());
    const QDBusConnection bus = desktop.bus().connection();

    auto environment = desktop.session(desktopEnvironment(desktop.configHome()));
    environment.insert("XDG_CONFIG_HOME", desktop.configHome());
    environment.insert("QT_LOGGING_RULES", "nuvel.desktop.debug=true");

    // Plasma's font is Nuvel's, once the portal has also answered, and Plasma's light
    // Breeze is light.
    {
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(NUVEL_TEST_PROGRAMS_DIR "/desktop_probe"), {});
        QString out;
        QString err;
        const auto read = [&] {
            probe.waitForReadyRead(100);
            out += QString::fromUtf8(probe.readAllStandardOutput());
            err += QString::fromUtf8(probe.readAllStandardError());
        };
        const auto last = [&](const QString &name) {
            const QStringList lines = out.split(u'\n').filter(QRegularExpression("^" + name + "="));
            return lines.isEmpty() ? QString() : lines.back();
        };
        ASSERT_TRUE(eventually(
            [&] {
                read();
                return err.contains("\"org.kde.kdeglobals.General\" \"font\"") &&
                       err.contains("\"color-scheme\"") && out.contains("ready");
            },
            20000))
            << qPrintable(out + err);
        read();
        EXPECT_EQ(last("font"), "font=DejaVu Serif") << qPrintable(out);
        EXPECT_EQ(last("dark"), "dark=false") << qPrintable(out);

        probe.closeWriteChannel();
        probe.waitForFinished(5000);
    }

    const QImage before = settledTray(desktop);
    ASSERT_FALSE(before.isNull()) << "KWin gave no screenshot, or the tray kept changing";
    Nuvel nuvel(environment, {});
    // The item is in Plasma's tray; Nuvel itself runs on XWayland.
    ASSERT_TRUE(eventually([&] { return registeredItems(bus).size() == 1; }, 20000));
    const QRect icon = trayIcon(desktop, before);
    ASSERT_FALSE(icon.isEmpty()) << "the tray shows no item";
    // A click on it, through KWin, opens Nuvel's window just above the panel, over the item.
    ASSERT_TRUE(desktop.click(icon.center(), fakeInput));
    ASSERT_TRUE(eventually([&] { return desktop.nuvelWindows("Nuvel").size() == 1; }))
        << "the click opened no window";
    const QRect window = desktop.nuvelWindows("Nuvel").front();
    EXPECT_LE(window.bottom(), PlasmaDesktop::screen.height() - panelHeight) << window.bottom();
    EXPECT_GE(window.bottom(), PlasmaDesktop::screen.height() - panelHeight - 16)
        << window.bottom();
    EXPECT_LE(window.left(), icon.center().x());
    EXPECT_GE(window.right(), icon.center().x());
    keep(desktop.grab(), QStringLiteral("plasma-wayland-tray-window.png"));
    ASSERT_TRUE(desktop.click(icon.center(), fakeInput));
    ASSERT_TRUE(eventually([&] { return desktop.nuvelWindows("Nuvel").empty(); }));

    // The portal binds the default key with the session, under Nuvel's name: Meta+Y.
    const int metaY = (Qt::META | Qt::Key_Y).toCombined();
    ASSERT_TRUE(eventually([&] { return boundKeys(bus) == QList<int>{metaY}; }, 20000))
        << qPrintable(desktop.log());
    // System Settings › Shortcuts lists the group by its friendly name.
    QDBusMessage friendly = QDBusMessage::createMethodCall(
        "org.kde.kglobalaccel", "/component/Nuvel", "org.freedesktop.DBus.Properties", "Get");
    friendly << QStringLiteral("org.kde.kglobalaccel.Component") << QStringLiteral("friendlyName");
    const QDBusMessage name = bus.call(friendly);
    ASSERT_FALSE(name.arguments().isEmpty()) << qPrintable(name.errorMessage());
    EXPECT_EQ(name.arguments().front().value<QDBusVariant>().variant().toString(), "Nuvel");
    // It opened no shortcut settings: no window but KDE's own came up.
    EXPECT_TRUE(desktop.nuvelWindows("Nuvel").empty());
    EXPECT_FALSE(bus.interface()->isServiceRegistered("org.kde.kcmshell_kcm_keys").value());

    // Super+Y, pressed where KWin sees it, starts a breath.
    ASSERT_TRUE(desktop.press(fakeInput, superY));
    ASSERT_TRUE(eventually([&] { return desktop.nuvelWindows("Nuvel").size() == 1; }))
        << "the key started no breath";
    const QRect panel = desktop.nuvelWindows("Nuvel").front();
    EXPECT_NEAR(panel.center().x(), PlasmaDesktop::screen.width() / 2, 2);
    EXPECT_NEAR(panel.center().y(), (PlasmaDesktop::screen.height() - panelHeight) / 2, 20);

    // A native Wayland window, clicked and so active, stays behind the panel; --breathe
    // leaves the panel where it is, in front.
    HostProcess terminal;
    ASSERT_TRUE(terminal.start({"weston-terminal", "--maximized"}, desktop.session(environment),
                               QDir(desktop.configHome()).filePath("terminal.log")));
    const QRect corner(40, 300, 40, 40);
    ASSERT_TRUE(eventually([&] { return lightness(desktop.grab(), corner) < 0.1; }, 20000))
        << "the terminal did not come up";
    ASSERT_TRUE(desktop.click({60, 320}, fakeInput));
    const QRect band(panel.left() + 10, panel.bottom() - 30, panel.width() - 20, 20);
    EXPECT_TRUE(eventually([&] { return lightness(desktop.grab(), band) > 0.6; }))
        << "the terminal covers the panel";
    Nuvel breathe(environment, {"--breathe"});
    ASSERT_TRUE(breathe.process().waitForFinished(10000));
    EXPECT_EQ(desktop.nuvelWindows("Nuvel").front(), panel);
    keep(desktop.grab(), QStringLiteral("plasma-wayland-panel-over-terminal.png"));
    terminal.stop();
    ASSERT_TRUE(desktop.click(panel.center(), fakeInput));
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_TRUE(eventually([&] { return desktop.nuvelWindows("Nuvel").empty(); }));

    // A new shell takes over: the item comes back in its tray.
    const auto hostNames = [&] {
        QStringList names;
        for (const QString &name : bus.interface()->registeredServiceNames().value())
            if (name.startsWith("org.kde.StatusNotifierHost-"))
                names << name;
        return names;
    };
    const QStringList items = registeredItems(bus);
    const QStringList shells = hostNames();
    ASSERT_TRUE(desktop.replaceShell());
    ASSERT_TRUE(eventually(
        [&] {
            return !hostNames().isEmpty() && hostNames() != shells && registeredItems(bus) == items;
        },
        60000))
        << qPrintable(hostNames().join(u' '));
    const QImage replaced = settledTray(desktop);
    EXPECT_FALSE(changedArea(before, replaced, trayArea).isEmpty())
        << "the new shell's tray shows the item";

    // The user gives it other keys in the desktop's settings: the settings row names them.
    ASSERT_TRUE(assignKeys(bus, (Qt::CTRL | Qt::ALT | Qt::Key_B).toCombined()));
    Nuvel settings(environment, {"--settings"});
    ASSERT_TRUE(settings.process().waitForFinished(10000));
    ASSERT_TRUE(eventually([&] { return desktop.nuvelWindows("Nuvel Settings").size() == 1; }))
        << qPrintable(desktop.run(
               {"xdotool", "search", "--onlyvisible", "--class", "nuvel", "getwindowname", "%@"}));

    // The portal restarts (an update, a crash): the shortcut comes back by itself, with the
    // user's keys, and still no settings open.
    ASSERT_TRUE(desktop.stopPortal());
    ASSERT_TRUE(desktop.startPortal());
    ASSERT_TRUE(eventually(
        [&] { return boundKeys(bus) == QList<int>{(Qt::CTRL | Qt::ALT | Qt::Key_B).toCombined()}; },
        20000));
    // Nuvel's new session, made once it sees the portal back, takes the user's keys.
    ASSERT_TRUE(eventually(
        [&] {
            return desktop.press(fakeInput, ctrlAltB) &&
                   eventually([&] { return desktop.nuvelWindows("Nuvel").size() == 1; }, 2000);
        },
        20000))
        << "the key started no breath after the portal restarted";
    EXPECT_FALSE(bus.interface()->isServiceRegistered("org.kde.kcmshell_kcm_keys").value());
}
