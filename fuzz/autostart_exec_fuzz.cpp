// The autostart entry's Exec line for any program path: read back by the Desktop Entry
// rules (string escapes, then quoting, then field codes), it starts exactly that path.
// The reader here is written from the rules alone, independently of the writer.
#include "platform/linux/XdgAutostart.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The escapes of every string value; none for an escape the rules do not define.
std::optional<QString> unescapeString(const QString &value)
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

// The command line into arguments. Every argument must be quoted here (the writer
// always quotes): inside quotes " ` $ and \ need a backslash, and a backslash escapes
// nothing else. Then %% is a percent sign and any other % a field code, which the entry
// must not have.
std::optional<QStringList> splitArguments(const QString &line)
{
    QStringList arguments;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i] == u' ') {
            ++i;
            continue;
        }
        if (line[i] != u'"')
            return std::nullopt;
        QString quoted;
        bool closed = false;
        for (++i; i < line.size(); ++i) {
            const QChar ch = line[i];
            if (ch == u'"') {
                closed = true;
                ++i;
                break;
            }
            if (ch == u'`' || ch == u'$')
                return std::nullopt;
            if (ch == u'\\') {
                if (i + 1 == line.size() || !QStringLiteral("\"`$\\").contains(line[i + 1]))
                    return std::nullopt;
                quoted += line[++i];
                continue;
            }
            quoted += ch;
        }
        if (!closed || (i < line.size() && line[i] != u' '))
            return std::nullopt;
        QString argument;
        for (qsizetype j = 0; j < quoted.size(); ++j) {
            if (quoted[j] == u'%') {
                if (j + 1 == quoted.size() || quoted[j + 1] != u'%')
                    return std::nullopt;
                ++j;
            }
            argument += quoted[j];
        }
        arguments << argument;
    }
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "autostart_exec_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;

    const QString program =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // A path is never empty (empty means the running program here) and never holds a NUL.
    if (program.isEmpty() || program.contains(QChar(0)))
        return 0;

    const QString value = platform::XdgAutostart::execValue(program);
    check(!value.contains(u'\n') && !value.contains(u'\r'), "the value stays on its line");

    // As written to the file and read back from it.
    const QString path = dir.filePath(QStringLiteral("entry.desktop"));
    check(platform::XdgAutostart(program, path).registerApp(), "the entry is written");
    QFile file(path);
    check(file.open(QIODevice::ReadOnly), "the entry reads");
    QString written;
    int execLines = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Exec=")) {
            written = QString::fromUtf8(line.mid(5));
            ++execLines;
        }
    }
    check(execLines == 1, "one Exec line");
    check(written == value, "the file holds the value");

    const std::optional<QString> line = unescapeString(written);
    check(line.has_value(), "only defined string escapes");
    const std::optional<QStringList> arguments = splitArguments(*line);
    check(arguments.has_value(), "quoted by the rules, no field codes");
    const QStringList throughShell{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                   QStringLiteral("exec \"$0\""), program};
    check(*arguments == QStringList{program} ||
              (program.contains(u'%') && *arguments == throughShell),
          "the arguments start exactly the program");
    // Nuvel's own reader, which decides whether an entry counts as on, agrees with this
    // stricter one, written apart from it on purpose.
    check(platform::XdgAutostart::execArguments(written) == arguments, "read back alike");
    return 0;
}
