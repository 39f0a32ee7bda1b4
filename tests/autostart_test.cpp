/*
 * Checks the login entry that platform::XdgAutostart writes, both directly and through
 * BreathModel's launch-at-login switch. What was written is read back in three steps: execLine
 * fetches the raw Exec value, parseExec turns it into arguments, and startedProgram reduces those
 * to the one path that would run. The status test goes the other way, writing entries by hand and
 * asking what they mean. The fixture's entry and those the tests build themselves share one file
 * path, so a later registration replaces an earlier one.
 */
#include "app/BreathModel.h"
#include "platform/XdgAutostart.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The Exec value back to its arguments, by the Desktop Entry rules: first the escapes of
// every string value, then the quoting rule, then %% to %.
QStringList parseExec(const QString &value)
{
    // Unescaping has to be a complete pass of its own before quotes are looked at, because a
    // backslash in a quoted path is escaped twice. Four backslashes in the file become two here,
    // and the quoting pass below makes them one. A lone backslash at the very end is kept.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == 'n'   ? QChar('\n')
                         : next == 't' ? QChar('\t')
                         : next == 'r' ? QChar('\r')
                                       : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Tells an empty argument from no argument: an opening quote sets it, so "" yields an empty
    // string, while a run of spaces adds nothing.
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar ch = unescaped[i];
        if (quoted) {
            // Inside quotes a backslash escapes only these four characters; before any other it
            // stays in the argument as an ordinary character.
            if (ch == '\\' && i + 1 < unescaped.size() &&
                QStringLiteral("\"`$\\").contains(unescaped[i + 1]))
                current += unescaped[++i];
            else if (ch == '"')
                quoted = false;
            else
                current += ch;
        } else if (ch == '"') {
            quoted = started = true;
        } else if (ch == ' ') {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else if (ch == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            current += '%';
            ++i;
            started = true;
        } else {
            current += ch;
            started = true;
        }
    }
    if (started)
        arguments << current;
    for (QString &argument : arguments)
        argument.replace("%%", "%");
    return arguments;
}

// The program a parsed Exec starts: itself, or the path the shell is told to run.
QString startedProgram(const QStringList &arguments)
{
    // The shell takes the argument after the -c script as $0, so the path reaches exec as data and
    // is never parsed as shell text. Any other shape gives an empty string, which matches no
    // expected program.
    if (arguments.size() == 4 && arguments[0] == "/bin/sh" && arguments[1] == "-c" &&
        arguments[2] == "exec \"$0\"")
        return arguments[3];
    return arguments.size() == 1 ? arguments[0] : QString();
}

// Returns the first Exec value still escaped, as parseExec expects it, or an empty string when the
// file cannot be opened or has no such line.
QString execLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith("Exec="))
            return line.mid(5);
    }
    return {};
}

} // namespace

class AutostartTest : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        path_ = dir_.filePath("config/autostart/org.nuvel.Nuvel.desktop");
        autostart_ = std::make_unique<platform::XdgAutostart>("/opt/nuvel/bin/nuvel", path_);
    }
    // What a model takes, with the real login item.
    BreathServices withAutostart()
    {
        return {preferences(), desktop_, queue_, sounds_, *autostart_};
    }

    QString path_;
    std::unique_ptr<platform::XdgAutostart> autostart_;
};

TEST_F(AutostartTest, TheSwitchWritesAndRemovesTheEntry)
{
    BreathModel model(shortcut_, withAutostart());
    model.setLaunchAtLogin(true);
    EXPECT_TRUE(QFile::exists(path_));
    EXPECT_TRUE(model.launchAtLoginOn());
    EXPECT_FALSE(model.launchAtLoginMessage());
    EXPECT_EQ(parseExec(execLine(path_)), QStringList{"/opt/nuvel/bin/nuvel"});

    model.setLaunchAtLogin(false);
    EXPECT_FALSE(QFile::exists(path_));
    EXPECT_FALSE(model.launchAtLoginOn());
    EXPECT_FALSE(model.launchAtLoginMessage());
}

TEST_F(AutostartTest, AFolderThatCannotBeWrittenGivesTheFailureSentence)
{
    // A plain file where the autostart folder should be: nothing can be written there.
    QDir().mkpath(dir_.filePath("config"));
    QFile blocker(QFileInfo(path_).absolutePath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The sentence names the folder home-relative when it lies in the home folder.
    const QByteArray home = qgetenv("HOME");
    // With the fixture's folder as home, its config/autostart reads as ~/config/autostart. HOME
    // belongs to the whole process, so it is put back at the end; the checks in between are
    // EXPECTs, which carry on after a failure, where an ASSERT would return before the restore.
    qputenv("HOME", dir_.path().toUtf8());
    BreathModel model(shortcut_, withAutostart());
    model.setLaunchAtLogin(true);
    EXPECT_FALSE(model.launchAtLoginOn());
    EXPECT_EQ(model.launchAtLoginMessage(),
              "The login item could not be changed: Nuvel could not write to ~/config/autostart.");
    model.setLanguageChoice(LanguageChoice::zh);
    EXPECT_FALSE(model.launchAtLoginMessage()) << "a language change drops the failure";
    model.setLaunchAtLogin(true);
    EXPECT_EQ(model.launchAtLoginMessage(), "没能更新登录项：澄息无法写入 ~/config/autostart。");

    // Elsewhere, the full path.
    qputenv("HOME", "/nonexistent-home");
    // autostart_ was built in SetUp, before HOME was changed, so the folder's name must follow the
    // HOME in force when it is asked for.
    EXPECT_EQ(autostart_->folder(), dir_.filePath("config/autostart"));
    qputenv("HOME", home);
}

TEST_F(AutostartTest, EntriesTheUserDisabledReadAsNotRegistered)
{
    struct Case {
        const char *contents;
        platform::LoginItems::Status status;
    };
    using Status = platform::LoginItems::Status;
    // A missing key counts as enabled, either key alone can disable the entry, and Hidden=true in
    // another group has no effect.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=nuvel\n", Status::enabled},
        {"[Desktop Entry]\nType=Application\nExec=nuvel\nHidden=true\n", Status::notRegistered},
        {"[Desktop Entry]\nExec=nuvel\nX-GNOME-Autostart-enabled=false\n", Status::notRegistered},
        {"[Desktop Entry]\nExec=nuvel\nX-GNOME-Autostart-enabled=true\nHidden=false\n",
         Status::enabled},
        {"[Other Group]\nHidden=true\n[Desktop Entry]\nExec=nuvel\n", Status::enabled},
    };
    QDir().mkpath(QFileInfo(path_).absolutePath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contents);
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contents);
        // Closing flushes the buffered text, so status() reads the whole entry from disk.
        file.close();
        EXPECT_EQ(autostart_->status(), c.status);
        BreathModel model(shortcut_, withAutostart());
        // The argument is the same for every case, so the differing switch state can only come
        // from the entry on disk.
        model.applyLoginStatus(std::nullopt);
        EXPECT_EQ(model.launchAtLoginOn(), c.status == Status::enabled);
    }
    QFile::remove(path_);
    EXPECT_EQ(autostart_->status(), Status::notRegistered);
}

TEST_F(AutostartTest, AwkwardPathsStartExactlyTheProgram)
{
    const QString paths[] = {
        "/opt/nuvel/bin/nuvel",
        "/home/a user/My Apps/nuvel",
        "/tmp/quo\"te/nu'vel",
        "/tmp/$HOME/`id`/nuvel",
        "/tmp/100%/%f %u/nuvel",
        "/tmp/back\\slash/nuvel",
        "/tmp/semi;colon/&amp/|pipe/nuvel",
        "/tmp/tab\there/nuvel",
    };
    for (const QString &program : paths) {
        SCOPED_TRACE(program.toStdString());
        platform::XdgAutostart entry(program, path_);
        ASSERT_TRUE(entry.registerApp());
        EXPECT_EQ(startedProgram(parseExec(execLine(path_))), program);
        // Only a % sends the program through the shell.
        EXPECT_EQ(parseExec(execLine(path_)).size(), program.contains('%') ? 4 : 1);
        EXPECT_EQ(entry.status(), platform::LoginItems::Status::enabled);
    }
}

TEST_F(AutostartTest, TheEntryIsReplacedWholeNeverHalfWritten)
{
    platform::XdgAutostart first("/first/nuvel", path_);
    ASSERT_TRUE(first.registerApp());
    platform::XdgAutostart second("/second/nuvel", path_);
    ASSERT_TRUE(second.registerApp());
    // execLine stops at the first Exec line, so text added after the old entry would still show
    // /first/nuvel here.
    EXPECT_EQ(parseExec(execLine(path_)), QStringList{"/second/nuvel"});
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files),
              QStringList{"org.nuvel.Nuvel.desktop"});
}
