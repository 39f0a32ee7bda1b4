#include "support/XfcePanelDesktop.h"

#include "platform/dbus/BusNames.h"
#include "support/Eventually.h"
#include "support/WatcherProperties.h"
#include "support/XTools.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <functional>

namespace {

// Run by its full path rather than looked up on PATH, which is why installed() tests for the file
// itself.
constexpr const char *settingsDaemon = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd";

// One panel along the top edge, full width, with the notification area as its only plugin.
constexpr const char *panelLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="%1"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

} // namespace

bool XfcePanelDesktop::installed()
{
    for (const char *program : {"Xvfb", "openbox", "xfce4-panel", "xdotool", "import", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return false;
    return QFile::exists(QString::fromLatin1(settingsDaemon));
}

// Built afresh on each call, so it picks up display_ as soon as start() has set it; before that
// DISPLAY is empty. WAYLAND_DISPLAY is removed because toolkits may prefer Wayland and open their
// windows on the machine's own session, and SESSION_MANAGER so that programs do not register with
// that session's manager.
QProcessEnvironment XfcePanelDesktop::environment() const
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    return environment;
}

// Keeps the caller's other variables, such as a configuration folder of its own, and replaces just
// those that choose the desktop.
QProcessEnvironment XfcePanelDesktop::session(QProcessEnvironment environment) const
{
    // The parameter hides the method of the same name, hence this->.
    const QProcessEnvironment desktop = this->environment();
    for (const QString &name :
         {QStringLiteral("DISPLAY"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
          QStringLiteral("XDG_SESSION_TYPE")})
        environment.insert(name, desktop.value(name));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// Must run before xfconfd starts: start() points XDG_CONFIG_HOME at "config", and this is the path
// below it where xfconfd looks for the channel's file.
bool XfcePanelDesktop::writePanelLayout() const
{
    const QString channels =
        folder_.filePath(QStringLiteral("config/xfce4/xfconf/xfce-perchannel-xml"));
    QFile layout(QDir(channels).filePath(QStringLiteral("xfce4-panel.xml")));
    // The order matters, since open() does not create missing folders. "xdg" stays empty and later
    // serves as XDG_CONFIG_DIRS.
    if (!QDir().mkpath(channels) || !QDir().mkpath(folder_.filePath(QStringLiteral("xdg"))) ||
        !layout.open(QIODevice::WriteOnly))
        return false;
    // The %1 in the layout becomes 32, the same panelHeight that start() later waits for in the
    // work area.
    layout.write(QString::fromLatin1(panelLayout).arg(panelHeight).toUtf8());
    return true;
}

bool XfcePanelDesktop::fail(const QString &what)
{
    QFile file(folder_.filePath(QStringLiteral("desktop.log")));
    file.open(QIODevice::ReadOnly);
    failure_ = what + QStringLiteral("\n") + QString::fromUtf8(file.readAll());
    return false;
}

bool XfcePanelDesktop::start(bool withPanel)
{
    const QString log = folder_.filePath(QStringLiteral("desktop.log"));
    if (!folder_.isValid() || !writePanelLayout())
        return fail(QStringLiteral("no scratch folder"));
    if (!bus_.start(folder_.path()))
        return fail(QStringLiteral("the private bus did not start"));
    const std::optional<QString> display =
        xtools::startXvfb(xvfb_, QStringLiteral("1280x800x24"), log, false);
    if (!display)
        return fail(QStringLiteral("Xvfb did not start"));
    display_ = *display;

    const auto environment = panelEnvironment();
    if (!windowManager_.start({QStringLiteral("openbox"), QStringLiteral("--sm-disable")},
                              environment, log))
        return fail(QStringLiteral("openbox did not start"));
    // xfconfd is normally started by D-Bus activation, which this bus does not do.
    if (!settings_.start({QString::fromLatin1(settingsDaemon)}, environment, log) ||
        !eventually([&] {
            return bus_.connection().interface()->isServiceRegistered(
                platform::dbus::xfconf::service);
        }))
        return fail(QStringLiteral("xfconfd did not start"));
    return !withPanel || startPanel();
}

QProcessEnvironment XfcePanelDesktop::panelEnvironment() const
{
    // The panel's settings live in this folder only; the machine's defaults are hidden so
    // it never asks how to set itself up.
    auto environment = this->environment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder_.filePath(QStringLiteral("xdg")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder_.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    return environment;
}

bool XfcePanelDesktop::startPanel()
{
    if (!panel_.start({QStringLiteral("xfce4-panel")}, panelEnvironment(),
                      folder_.filePath(QStringLiteral("desktop.log"))))
        return fail(QStringLiteral("xfce4-panel did not start"));
    if (!eventually([&] { return watcherHostRegistered(bus_.connection()); }, 20000))
        return fail(QStringLiteral("the panel's notification area did not come up"));
    if (!eventually([&] { return workAreaTop() >= panelHeight; }, 20000))
        return fail(QStringLiteral("the panel did not reserve its strip of the screen"));
    return true;
}

bool XfcePanelDesktop::killPanel()
{
    // The notification area runs in a plugin process of the panel's, which ends with it.
    panel_.kill();
    if (!eventually([&] {
            return !bus_.connection().interface()->isServiceRegistered(
                platform::dbus::statusNotifier::watcherService);
        }))
        return fail(QStringLiteral("the panel's watcher outlived the panel"));
    return true;
}

QString XfcePanelDesktop::run(const QString &program, const QStringList &arguments) const
{
    return xtools::run(environment(), program, arguments);
}

QImage XfcePanelDesktop::grab() const
{
    // Does not go through run(), which decodes the output as UTF-8 and would ruin the PNG's bytes.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("import"),
                  {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    process.waitForFinished(10000);
    // RGB32 gives callers one pixel layout however the PNG was stored. If the tool printed nothing
    // usable, the image is null.
    return QImage::fromData(process.readAllStandardOutput(), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

int XfcePanelDesktop::workAreaTop() const
{
    // "_NET_WORKAREA(CARDINAL) = x, y, width, height, ..."
    const QString line =
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    // From "= 0, 32, 1280, 768" the second number gives 32. While the property is not set there is
    // no '=', value(1) is an empty string and the result is 0, so start() simply keeps polling.
    return line.section(u'=', 1).split(u',').value(1).trimmed().toInt();
}

void XfcePanelDesktop::click(const QPoint &point, int button) const
{
    // Not `mousemove --sync`: it waits forever when the pointer is there already.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
         QString::number(button)});
}

void XfcePanelDesktop::movePointer(const QPoint &point) const
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

QStringList XfcePanelDesktop::visibleWindows(const QString &title) const
{
    return xtools::visibleWindows(environment(), title);
}

bool XfcePanelDesktop::holdsWindowOfClass(const QString &windowClass) const
{
    // The root's children are listed with five spaces before them, their children deeper.
    const QString name = QStringLiteral("(\"%1\" \"%1\")").arg(windowClass);
    const QStringList tree =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
            .split(u'\n');
    // Deeper lines begin with five spaces as well, so the test includes the "0x" that follows
    // directly only for children of the root. The name matches only where both parts of the class
    // are the same text, as in ("nuvel" "nuvel").
    for (const QString &line : tree)
        if (line.contains(name) && !line.startsWith(QStringLiteral("     0x")))
            return true;
    return false;
}

QRect XfcePanelDesktop::geometry(const QString &window) const
{
    return xtools::geometry(environment(), window);
}
