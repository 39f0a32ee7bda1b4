#include "platform/linux/XdgAutostart.h"

#include "platform/BuildInfo.h"
#include "platform/qt/WholeFileSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QStringDecoder>
#include <unistd.h>

namespace platform {

namespace {

// The keys of the [Desktop Entry] group, which must come first; none when the text is not
// UTF-8 or that group has a line that is neither a key, a comment nor blank.
std::optional<QMap<QString, QString>> mainGroup(const QByteArray &contents)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(contents);
    if (utf8.hasError())
        return std::nullopt;
    std::optional<QMap<QString, QString>> keys;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (keys)
                break;
            if (line != u"[Desktop Entry]")
                return std::nullopt;
            keys.emplace();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!keys || equals <= 0)
            return std::nullopt;
        keys->insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// The escapes of every string value.
std::optional<QString> unescaped(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

bool isFieldCode(const QString &argument)
{
    return argument.size() == 2 && argument[0] == u'%' &&
           QStringLiteral("fFuUdDnNickvm").contains(argument[1]);
}

} // namespace

XdgAutostart::XdgAutostart(QString executable, QString path)
    : executable_(std::move(executable))
    , path_(std::move(path))
{
    if (!executable_.isEmpty())
        return;
    // Qt names the running program in text, having replaced what is not UTF-8; the file
    // system's own bytes tell whether it can be written at all.
    char link[4096];
    const ssize_t length = ::readlink("/proc/self/exe", link, sizeof link);
    const QByteArray bytes(link, length > 0 ? qsizetype(length) : 0);
    if (length > 0 && !programText(bytes))
        unwritable_ = QString::fromUtf8(bytes);
    else
        executable_ = QCoreApplication::applicationFilePath();
}

std::optional<QString> XdgAutostart::programText(const QByteArray &fileSystemPath)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(fileSystemPath);
    if (utf8.hasError())
        return std::nullopt;
    return text;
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

std::optional<QStringList> XdgAutostart::execArguments(const QString &value)
{
    const std::optional<QString> line = unescaped(value);
    if (!line)
        return std::nullopt;
    // Words apart by blanks; inside double quotes a blank is part of the word and " ` $
    // and \ take a backslash.
    QStringList arguments;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line->size(); ++i) {
        const QChar ch = line->at(i);
        if (quoted) {
            if (ch == u'"') {
                quoted = false;
            } else if (ch == u'\\') {
                if (i + 1 == line->size() || !QStringLiteral("\"`$\\").contains(line->at(i + 1)))
                    return std::nullopt;
                word += line->at(++i);
            } else {
                word += ch;
            }
        } else if (ch == u' ' || ch == u'\t') {
            if (inWord)
                arguments << word;
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (ch == u'"')
                quoted = true;
            else
                word += ch;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        arguments << word;
    // Field codes last: a lone one stands for nothing here (no files are opened at
    // login), and %% is a percent sign.
    QStringList result;
    for (const QString &argument : std::as_const(arguments)) {
        if (!isFieldCode(argument))
            result << QString(argument).replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return result;
}

bool XdgAutostart::startsThisProgram(const QString &value) const
{
    const std::optional<QStringList> arguments = execArguments(value);
    if (!arguments || arguments->isEmpty() || executable_.isEmpty())
        return false;
    QString program = arguments->first();
    if (arguments->size() >= 4 && program == u"/bin/sh" && arguments->at(1) == u"-c" &&
        arguments->at(2) == u"exec \"$0\"")
        program = arguments->at(3);
    // A bare name is looked up on the PATH, as the session's launcher does.
    if (!program.contains(u'/'))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty())
        return false;
    if (program == executable_)
        return true;
    const QFileInfo started(program);
    const QFileInfo running(executable_);
    return started.exists() && running.exists() &&
           started.canonicalFilePath() == running.canonicalFilePath();
}

std::optional<QString> XdgAutostart::unwritableProgram() const
{
    if (unwritable_)
        return unwritable_;
    // A path read from a file name always encodes; one handed in might not.
    if (executable_.isEmpty() || !executable_.isValidUtf16() || executable_.contains(QChar(0)))
        return executable_;
    return std::nullopt;
}

bool XdgAutostart::registerApp()
{
    if (unwritableProgram())
        return false;
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    const QByteArray contents =
        (QStringLiteral("[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Nuvel\n"
                        "Comment=One minute of slow breathing\n"
                        "Exec=") +
         execValue(executable_) + QStringLiteral("\nIcon=") + QString::fromUtf8(build::appId) +
         QStringLiteral("\n"
                        "Terminal=false\n"
                        "X-GNOME-Autostart-enabled=true\n"))
            .toUtf8();
    // Written whole or not at all: a half-written entry would start nothing.
    if (!saveWholeFile(path_, contents))
        return false;
    QFile file(path_);
    return file.open(QIODevice::ReadOnly) && file.readAll() == contents;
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
    if (!file.open(QIODevice::ReadOnly))
        return Status::notFound;
    // Only an entry the session's launcher would start counts: an empty or cut-off file,
    // or one that starts something else, is no login item of ours.
    const std::optional<QMap<QString, QString>> entry = mainGroup(file.readAll());
    if (!entry || entry->value(QStringLiteral("Type")) != u"Application" ||
        !startsThisProgram(entry->value(QStringLiteral("Exec"))))
        return Status::notRegistered;
    if (entry->value(QStringLiteral("Hidden")) == u"true" ||
        entry->value(QStringLiteral("X-GNOME-Autostart-enabled")) == u"false")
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
