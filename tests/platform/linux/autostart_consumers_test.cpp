// The autostart entry as the programs that read it at login start it: GLib (`gio launch`,
// what most desktops use), `dex -a` and openbox's xdg-autostart. Each must start exactly
// the program, from folders whose names need every kind of quoting.
#include "platform/linux/XdgAutostart.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct Consumer {
    const char *name;
    // Whether it follows the Desktop Entry rules for this folder name. dex keeps
    // backslashes inside double quotes and never turns %% into %; openbox's
    // xdg-autostart hands the raw value to /bin/sh, without the string escapes and field
    // codes. Neither can be satisfied by an entry that GLib reads correctly, so for those
    // folders only GLib is held to the result (the others are reported).
    bool followsRulesFor(const QString &folder) const
    {
        if (QStringLiteral("gio") == QLatin1String(name))
            return true;
        for (const QChar ch : folder) {
            if (QStringLiteral("\"`$\\%").contains(ch))
                return false;
        }
        return true;
    }
};

QString openboxAutostart()
{
    for (const QString &lib : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs)) {
        const QString candidate = QStringLiteral("/usr/lib/%1/openbox-xdg-autostart").arg(lib);
        if (QFile::exists(candidate))
            return candidate;
    }
    return {};
}

// Runs one consumer over the autostart folder under configHome; returns what the started
// program wrote as its own path ("" when nothing was started).
// Waits up to patience for the program, which the consumers start without waiting.
QString startedBy(const char *consumer, const QString &configHome, const QString &entry,
                  const QString &marker, std::chrono::milliseconds patience)
{
    QFile::remove(marker);
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // Only this test's entry: none of the machine's own autostart entries.
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), configHome + QStringLiteral("/none"));
    environment.insert(QStringLiteral("MARKER"), marker);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const QString name = QString::fromLatin1(consumer);
    if (name == u"gio")
        process.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
    else if (name == u"dex")
        process.start(QStringLiteral("dex"), {QStringLiteral("-a")});
    else
        process.start(openboxAutostart(), {});
    if (!process.waitForFinished(20000))
        return QStringLiteral("(%1 did not finish)").arg(name);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(marker) && std::chrono::milliseconds(waited.elapsed()) < patience)
        QThread::msleep(20);
    QFile file(marker);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(AutostartConsumers, EveryConsumerStartsExactlyTheProgramFromAwkwardFolders)
{
    for (const char *tool : {"gio", "dex"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is not installed (see scripts/deps.sh)";
    ASSERT_FALSE(openboxAutostart().isEmpty()) << "openbox is not installed (scripts/deps.sh)";

    const QString folders[] = {
        "plain",        "a space",      "apo'strophe", "天空 Äü",  "quo\"te",        "back\\slash",
        "dollar $HOME", "back`id`tick", "100%",        "%f %u %%", "all \"'\\$%` ü",
    };
    const Consumer consumers[] = {{"gio"}, {"dex"}, {"openbox"}};
    for (const QString &folder : folders) {
        QTemporaryDir dir;
        const QString programDir = dir.filePath(folder);
        ASSERT_TRUE(QDir().mkpath(programDir));
        const QString program = programDir + QStringLiteral("/started");
        {
            QFile script(program);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // Written aside, then renamed: the marker appears whole or not at all.
            script.write("#!/bin/sh\nprintf '%s' \"$0\" > \"$MARKER.part\" && "
                         "mv \"$MARKER.part\" \"$MARKER\"\n");
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        const QString configHome = dir.filePath(QStringLiteral("config"));
        const QString entry = configHome + QStringLiteral("/autostart/org.nuvel.Nuvel.desktop");
        ASSERT_TRUE(platform::XdgAutostart(program, entry).registerApp());

        for (const Consumer &consumer : consumers) {
            SCOPED_TRACE(QStringLiteral("%1 from %2").arg(consumer.name, folder).toStdString());
            // Generous for what must start (the machine may be busy); short for what is
            // only reported.
            const bool mustStart = consumer.followsRulesFor(folder);
            const QString started = startedBy(consumer.name, configHome, entry,
                                              dir.filePath("marker"), mustStart ? 20s : 1s);
            if (mustStart)
                EXPECT_EQ(started, program);
            else if (started != program)
                std::printf("  %s does not start the program from \"%s\"\n", consumer.name,
                            qPrintable(folder));
        }
    }
}
