#include "support/TrayerDesktop.h"

#include "support/Eventually.h"
#include "support/XTools.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

bool TrayerDesktop::installed()
{
    for (const char *program : {"Xvfb", "openbox", "trayer", "xdotool", "xwininfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return false;
    return true;
}

bool TrayerDesktop::fail(const QString &what)
{
    QFile file(folder_.filePath(QStringLiteral("desktop.log")));
    file.open(QIODevice::ReadOnly);
    failure_ = what + QStringLiteral("\n") + QString::fromUtf8(file.readAll());
    return false;
}

QProcessEnvironment TrayerDesktop::session(QProcessEnvironment environment) const
{
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

bool TrayerDesktop::start(bool withTray)
{
    const QString log = folder_.filePath(QStringLiteral("desktop.log"));
    if (!folder_.isValid())
        return fail(QStringLiteral("no scratch folder"));
    const std::optional<QString> display =
        xtools::startXvfb(xvfb_, QStringLiteral("1280x800x24"), log);
    if (!display)
        return fail(QStringLiteral("Xvfb did not start"));
    display_ = *display;
    if (!windowManager_.start({QStringLiteral("openbox"), QStringLiteral("--sm-disable")},
                              session(QProcessEnvironment::systemEnvironment()), log) ||
        !eventually([&] {
            return run(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"));
        }))
        return fail(QStringLiteral("openbox did not start"));
    return !withTray || startTray();
}

bool TrayerDesktop::startTray()
{
    // As scripts/with-desktop.sh starts it: along the top edge, at the right.
    auto environment = session(QProcessEnvironment::systemEnvironment());
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    if (!tray_.start({QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"),
                      QStringLiteral("--align"), QStringLiteral("right"),
                      QStringLiteral("--widthtype"), QStringLiteral("request"),
                      QStringLiteral("--height"), QString::number(trayHeight),
                      QStringLiteral("--SetDockType"), QStringLiteral("true")},
                     environment, folder_.filePath(QStringLiteral("desktop.log"))))
        return fail(QStringLiteral("trayer did not start"));
    if (!eventually([&] {
            return run(QStringLiteral("xwininfo"),
                       {QStringLiteral("-root"), QStringLiteral("-tree")})
                .contains(QStringLiteral("(\"panel\" \"trayer\")"));
        }))
        return fail(QStringLiteral("trayer's panel did not come up"));
    return true;
}

bool TrayerDesktop::killTray()
{
    tray_.kill();
    if (!eventually([&] {
            return !run(QStringLiteral("xwininfo"),
                        {QStringLiteral("-root"), QStringLiteral("-tree")})
                        .contains(QStringLiteral("(\"panel\" \"trayer\")"));
        }))
        return fail(QStringLiteral("trayer's panel outlived trayer"));
    return true;
}

std::optional<TrayerDesktop::Icon> TrayerDesktop::icon() const
{
    // trayer's panel window, then the icons it embeds, deeper in the tree, each with its
    // size and its place on the screen: "0x400014 "nuvel": ("nuvel" "nuvel")  22x30+0+0
    // +1257+1".
    static const QRegularExpression place(QStringLiteral(
        R"((0x[0-9a-f]+) .*\(\"nuvel\" \"nuvel\"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
    const QStringList tree =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
            .split(u'\n');
    bool inPanel = false;
    for (const QString &line : tree) {
        if (line.contains(QStringLiteral("(\"panel\" \"trayer\")"))) {
            inPanel = true;
            continue;
        }
        const QRegularExpressionMatch match = place.match(line);
        if (inPanel && match.hasMatch())
            return Icon{QString::number(match.captured(1).toULongLong(nullptr, 16)),
                        QRect(match.captured(4).toInt(), match.captured(5).toInt(),
                              match.captured(2).toInt(), match.captured(3).toInt())};
    }
    return std::nullopt;
}

QRect TrayerDesktop::nuvelIcon() const
{
    const auto found = icon();
    return found ? found->place : QRect();
}

QStringList TrayerDesktop::visibleWindows(const QString &title) const
{
    // Compared here: xdotool's name patterns ignore case. The icon's window in the tray
    // may carry the application's name too.
    const auto inTray = icon();
    QStringList found;
    const QStringList windows =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--class"), QStringLiteral("nuvel")})
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &id : windows)
        if ((!inTray || id != inTray->window) &&
            run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed() ==
                title)
            found << id;
    return found;
}

QRect TrayerDesktop::geometry(const QString &window) const
{
    return xtools::geometry(session(QProcessEnvironment::systemEnvironment()), window);
}

void TrayerDesktop::click(const QPoint &point) const
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
         QStringLiteral("1")});
}

QString TrayerDesktop::run(const QString &program, const QStringList &arguments) const
{
    return xtools::run(session(QProcessEnvironment::systemEnvironment()), program, arguments);
}
