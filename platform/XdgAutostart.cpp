#include "platform/XdgAutostart.h"

#include "platform/BuildInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace platform {

namespace {

// A key's value in the [Desktop Entry] group, unescaped no further than we need.
QString entryValue(const QString &contents, const QString &key)
{
    bool inMainGroup = false;
    for (const QString &raw : contents.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace

XdgAutostart::XdgAutostart(QString executable, QString path)
    : executable_(executable.isEmpty() ? QCoreApplication::applicationFilePath()
                                       : std::move(executable))
    , path_(std::move(path))
{
}

QString XdgAutostart::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + QString::fromUtf8(build::appId) +
           QStringLiteral(".desktop");
}

QString XdgAutostart::execValue(const QString &program)
{
    // A launcher turns %% back into % only after it has looked for the first word as a
    // program (GLib does), so a program whose path holds % is started through the shell,
    // where the path is an argument.
    const QStringList arguments = program.contains(u'%')
                                      ? QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                                    QStringLiteral("exec \"$0\""), program}
                                      : QStringList{program};
    // Quoting rule first: each argument in double quotes, inside which " ` $ and \ take a
    // backslash.
    QString command;
    for (const QString &argument : arguments) {
        if (!command.isEmpty())
            command += u' ';
        command += u'"';
        for (const QChar ch : argument) {
            if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\')
                command += u'\\';
            command += ch;
        }
        command += u'"';
    }
    // Then the rules of every string value: backslashes doubled, control characters
    // escaped, and % doubled so it is no field code.
    QString value;
    for (const QChar ch : command) {
        if (ch == u'\\')
            value += QStringLiteral("\\\\");
        else if (ch == u'\n')
            value += QStringLiteral("\\n");
        else if (ch == u'\t')
            value += QStringLiteral("\\t");
        else if (ch == u'\r')
            value += QStringLiteral("\\r");
        else if (ch == u'%')
            value += QStringLiteral("%%");
        else
            value += ch;
    }
    return value;
}

bool XdgAutostart::registerApp()
{
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    // Written whole or not at all: a half-written entry would start nothing.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Nuvel\n"
        << "Comment=One minute of slow breathing\n"
        << "Exec=" << execValue(executable_) << "\n"
        << "Icon=" << build::appId << "\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    out.flush();
    return file.commit();
}

bool XdgAutostart::unregisterApp()
{
    QFile file(path_);
    return !file.exists() || file.remove();
}

LoginItems::Status XdgAutostart::status() const
{
    QFile file(path_);
    if (!file.exists())
        return Status::notRegistered;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Status::notFound;
    const QString contents = QString::fromUtf8(file.readAll());
    if (entryValue(contents, QStringLiteral("Hidden")) == u"true" ||
        entryValue(contents, QStringLiteral("X-GNOME-Autostart-enabled")) == u"false")
        return Status::notRegistered;
    return Status::enabled;
}

QString XdgAutostart::folder() const
{
    const QString folder = QDir::cleanPath(QFileInfo(path_).absolutePath());
    const QString home = QDir::cleanPath(QDir::homePath());
    if (folder == home)
        return QStringLiteral("~");
    if (home != u"/" && folder.startsWith(home + u'/'))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

} // namespace platform
