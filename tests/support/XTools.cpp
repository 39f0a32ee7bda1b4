#include "support/XTools.h"

#include "support/HostProcess.h"

#include <QProcess>

namespace xtools {

std::optional<QString> startXvfb(HostProcess &xvfb, const QString &size, const QString &log,
                                 bool noReset)
{
    QStringList command{QStringLiteral("Xvfb"),      QStringLiteral("-displayfd"),
                        QStringLiteral("1"),         QStringLiteral("-screen"),
                        QStringLiteral("0"),         size,
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")};
    if (noReset)
        command << QStringLiteral("-noreset");
    if (!xvfb.start(command, QProcessEnvironment::systemEnvironment(), log, false))
        return std::nullopt;
    const QString number = xvfb.firstLine();
    if (number.isEmpty())
        return std::nullopt;
    return u':' + number;
}

QString run(const QProcessEnvironment &environment, const QString &program,
            const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Blocks for at most ten seconds. The result is not checked, so a tool still running then
    // yields what it has printed so far and is killed with the QProcess.
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList visibleWindows(const QProcessEnvironment &environment, const QString &title)
{
    // xdotool matches --name as a pattern; the anchors keep a search for "Nuvel" from also finding
    // "Nuvel Settings".
    return run(environment, QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                u'^' + title + u'$'})
        .split(u'\n', Qt::SkipEmptyParts);
}

QRect geometry(const QProcessEnvironment &environment, const QString &window)
{
    // xwininfo's "Absolute upper-left X:  480" lines: where the contents are, past any
    // frame the window manager put around them.
    QRect rect;
    const QStringList lines =
        run(environment, QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).split(u'\n');
    // The moves keep the size and the setters keep the corner, so the four lines may come in any
    // order.
    for (const QString &line : lines) {
        const QString name = line.section(u':', 0, 0).trimmed();
        const int value = line.section(u':', 1).trimmed().toInt();
        if (name == u"Absolute upper-left X")
            rect.moveLeft(value);
        else if (name == u"Absolute upper-left Y")
            rect.moveTop(value);
        else if (name == u"Width")
            rect.setWidth(value);
        else if (name == u"Height")
            rect.setHeight(value);
    }
    return rect;
}

QString activeWindow(const QProcessEnvironment &environment)
{
    // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x400015"
    const QString line = run(environment, QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    bool ok = false;
    // Base 16 accepts the 0x prefix, so 0x400015 becomes "4194325". Without a '#' the text is
    // empty, ok is false and the answer is "0".
    const qulonglong id = line.section(u'#', 1).trimmed().toULongLong(&ok, 16);
    return ok ? QString::number(id) : QStringLiteral("0");
}

} // namespace xtools
