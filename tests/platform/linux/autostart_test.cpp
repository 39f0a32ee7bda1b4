#include "app/model/BreathModel.h"
#include "platform/linux/XdgAutostart.h"
#include "support/LaunchEnvironment.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <filesystem>

namespace {

// The Exec value back to its arguments, by the Desktop Entry rules: first the escapes of
// every string value, then the quoting rule, then %% to %.
QStringList parseExec(const QString &value)
{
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
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar ch = unescaped[i];
        if (quoted) {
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
    if (arguments.size() == 4 && arguments[0] == "/bin/sh" && arguments[1] == "-c" &&
        arguments[2] == "exec \"$0\"")
        return arguments[3];
    return arguments.size() == 1 ? arguments[0] : QString();
}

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
    model.login().setLaunchAtLogin(true);
    EXPECT_TRUE(QFile::exists(path_));
    EXPECT_TRUE(model.login().launchAtLoginOn());
    EXPECT_FALSE(model.login().launchAtLoginMessage());
    EXPECT_EQ(parseExec(execLine(path_)), QStringList{"/opt/nuvel/bin/nuvel"});

    model.login().setLaunchAtLogin(false);
    EXPECT_FALSE(QFile::exists(path_));
    EXPECT_FALSE(model.login().launchAtLoginOn());
    EXPECT_FALSE(model.login().launchAtLoginMessage());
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
    qputenv("HOME", dir_.path().toUtf8());
    BreathModel model(shortcut_, withAutostart());
    model.login().setLaunchAtLogin(true);
    EXPECT_FALSE(model.login().launchAtLoginOn());
    EXPECT_EQ(model.login().launchAtLoginMessage(),
              "The login item could not be changed: Nuvel could not write to ~/config/autostart.");
    model.settings().setLanguageChoice(LanguageChoice::zh);
    EXPECT_FALSE(model.login().launchAtLoginMessage()) << "a language change drops the failure";
    model.login().setLaunchAtLogin(true);
    EXPECT_EQ(model.login().launchAtLoginMessage(),
              "没能更新登录项：澄息无法写入 ~/config/autostart。");

    // Elsewhere, the full path.
    qputenv("HOME", "/nonexistent-home");
    EXPECT_EQ(autostart_->folder(), dir_.filePath("config/autostart"));
    qputenv("HOME", home);
}

// Only an entry the session would start, and start this program with, counts as on: one
// the user disabled, an empty or cut-off file, or one that starts something else is off.
TEST_F(AutostartTest, OnlyAnEntryThatStartsThisProgramCountsAsOn)
{
    struct Case {
        const char *what;
        QByteArray contents;
        platform::LoginItems::Status status;
    };
    using Status = platform::LoginItems::Status;
    const QByteArray written = "[Desktop Entry]\nType=Application\nName=Nuvel\n"
                               "Exec=\"/opt/nuvel/bin/nuvel\"\nIcon=org.nuvel.Nuvel\n"
                               "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
    const Case cases[] = {
        {"as Nuvel writes it", written, Status::enabled},
        {"unquoted, with blanks and a comment",
         "# mine\n[Desktop Entry]\n Type = Application\nExec=/opt/nuvel/bin/nuvel %U\n",
         Status::enabled},
        {"through the shell",
         "[Desktop Entry]\nType=Application\n"
         "Exec=/bin/sh -c \"exec \\\\\"\\\\$0\\\\\"\" /opt/nuvel/bin/nuvel\n",
         Status::enabled},
        {"hidden", written + "Hidden=true\n", Status::notRegistered},
        {"disabled in GNOME",
         "[Desktop Entry]\nType=Application\nExec=/opt/nuvel/bin/nuvel\n"
         "X-GNOME-Autostart-enabled=false\n",
         Status::notRegistered},
        {"hidden only in another group",
         "[Desktop Entry]\nType=Application\nExec=/opt/nuvel/bin/nuvel\n[Other]\nHidden=true\n",
         Status::enabled},
        {"empty", "", Status::notRegistered},
        {"cut off before Exec", written.left(40), Status::notRegistered},
        {"cut off inside Exec", written.left(written.indexOf("bin/") + 2), Status::notRegistered},
        {"another program", "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n",
         Status::notRegistered},
        {"Nuvel's name for another program", "[Desktop Entry]\nType=Application\nExec=nuvel\n",
         Status::notRegistered},
        {"no type", "[Desktop Entry]\nExec=/opt/nuvel/bin/nuvel\n", Status::notRegistered},
        {"not a desktop entry", "[Other]\nType=Application\nExec=/opt/nuvel/bin/nuvel\n",
         Status::notRegistered},
        {"not UTF-8", "[Desktop Entry]\nType=Application\nName=\xff\nExec=/opt/nuvel/bin/nuvel\n",
         Status::notRegistered},
        {"a line that is no key",
         "[Desktop Entry]\nType=Application\nExec=/opt/nuvel/bin/nuvel\n"
         "garbage\n",
         Status::notRegistered},
    };
    QDir().mkpath(QFileInfo(path_).absolutePath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contents);
        file.close();
        EXPECT_EQ(autostart_->status(), c.status);
        BreathModel model(shortcut_, withAutostart());
        model.login().applyLoginStatus(std::nullopt);
        EXPECT_EQ(model.login().launchAtLoginOn(), c.status == Status::enabled);
    }
    QFile::remove(path_);
    EXPECT_EQ(autostart_->status(), Status::notRegistered);
}

// A program the running Nuvel names by a bare name on the PATH is still this program.
TEST_F(AutostartTest, ABareNameCountsWhenThePathFindsThisProgram)
{
    const QString bin = dir_.filePath("bin");
    QDir().mkpath(bin);
    QFile::copy("/bin/true", bin + "/nuvel");
    platform::XdgAutostart entry(bin + "/nuvel", path_);
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=nuvel\n");
    file.close();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + path);
    EXPECT_EQ(entry.status(), platform::LoginItems::Status::enabled);
    qputenv("PATH", path);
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
    EXPECT_EQ(parseExec(execLine(path_)), QStringList{"/second/nuvel"});
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files),
              QStringList{"org.nuvel.Nuvel.desktop"});
}

// Nuvel run from a folder whose name is not UTF-8: no Desktop Entry string can name it, so
// turning the switch on fails with the sentence that says so, and writes nothing.
TEST_F(AutostartTest, AProgramPathThatIsNotUtf8IsRefusedWithItsSentence)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QFile::encodeName(dir_.path()).toStdString()) / "bad\xff";
    fs::create_directories(folder);
    fs::copy_file(NUVEL_TEST_PROGRAMS_DIR "/settings_probe", folder / "settings_probe");
    // Started through a link with a plain name; the running program is the copy itself.
    const QString link = dir_.filePath("probe");
    fs::create_symlink(folder / "settings_probe", link.toStdString());

    QProcess probe;
    probe.setProcessEnvironment(launchEnvironment(dir_.filePath("config"), "en_US.UTF-8"));
    probe.start(link, {"launchAtLogin=true"});
    ASSERT_TRUE(probe.waitForFinished(20000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(out.contains("launchAtLogin=false\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("loginMessage=The login item could not be changed: the path Nuvel "
                             "runs from (" +
                             dir_.path() +
                             "/bad\uFFFD/settings_probe) has characters a login "
                             "item cannot hold.\n"))
        << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("config/autostart/org.nuvel.Nuvel.desktop")));
}

TEST_F(AutostartTest, TheModelSaysWhenTheProgramCannotBeNamed)
{
    loginItems_.failRegister = true;
    loginItems_.unwritable = "/opt/bad\uFFFD/nuvel";
    BreathModel model(shortcut_, modelServices());
    model.settings().setLanguageChoice(LanguageChoice::zh);
    model.login().setLaunchAtLogin(true);
    EXPECT_FALSE(model.login().launchAtLoginOn());
    EXPECT_EQ(model.login().launchAtLoginMessage(),
              "没能更新登录项：澄息所在的路径 /opt/bad\uFFFD/nuvel 含有无法写入登录项的字符。");
}
