#include "app/model/BreathModel.h"
#include "platform/qt/IniPreferenceStore.h"
#include "support/LaunchEnvironment.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Starts a new process that reads the same settings file, as the next launch would.
QMap<QString, QString> readInNewProcess(const QString &configHome,
                                        const QString &lang = "en_US.UTF-8")
{
    QProcess probe;
    probe.setProcessEnvironment(launchEnvironment(configHome, lang));
    probe.start(NUVEL_TEST_PROGRAMS_DIR "/model_probe", {});
    EXPECT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    QMap<QString, QString> values;
    for (const QString &line :
         QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const auto equals = line.indexOf('=');
        values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

} // namespace

class PreferencesTest : public TestPlatform {
protected:
    QString configHome() const { return dir_.filePath("config"); }
};

TEST_F(PreferencesTest, EveryStoredChoiceSurvivesARestart)
{
    {
        BreathModel model(shortcut_, modelServices());
        model.settings().setTheme(ThemeChoice::dark);
        model.settings().setSkin(BreathSkin::moss);
        model.settings().setLanguageChoice(LanguageChoice::zh);
        model.settings().setSoundOn(true);
    }
    const auto values = readInNewProcess(configHome());
    EXPECT_EQ(values["theme"], "dark");
    EXPECT_EQ(values["skin"], "moss");
    EXPECT_EQ(values["language"], "zh");
    EXPECT_EQ(values["soundOn"], "true");
    EXPECT_EQ(values["label"], "澄息");
}

TEST_F(PreferencesTest, AStoredShortcutSurvivesARestart)
{
    writeSettingsFile("[General]\nnuvel.hotKeyCode=37\nnuvel.hotKeyModifiers=768\n");
    const auto values = readInNewProcess(configHome());
    EXPECT_EQ(values["hotKeyCode"], "37");
    EXPECT_EQ(values["hotKeyModifiers"], "768");
}

TEST_F(PreferencesTest, TheLabelFollowsTheSystemLanguageWhenNoneIsChosen)
{
    EXPECT_EQ(readInNewProcess(configHome(), "en_US.UTF-8")["label"], "Nuvel");
    EXPECT_EQ(readInNewProcess(configHome(), "zh_CN.UTF-8")["label"], "澄息");
}

TEST_F(PreferencesTest, UnknownStoredTextsReadAsDefaultsAndStayInTheFile)
{
    struct Case {
        const char *key;
        const char *text;
    };
    for (const Case &c : {Case{"nuvel.language", "ZH"}, Case{"nuvel.language", "fr"},
                          Case{"nuvel.skin", " violet"}, Case{"nuvel.skin", "Violet"},
                          Case{"nuvel.theme", "Dark"}, Case{"nuvel.theme", "system"}}) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        // Quoted, so the leading blank survives INI parsing.
        const QByteArray contents = QByteArray("[General]\n") + c.key + "=\"" + c.text + "\"\n";
        writeSettingsFile(contents);
        reopenSettings();
        BreathModel model(shortcut_, modelServices());
        EXPECT_EQ(model.settings().theme(), ThemeChoice::system);
        EXPECT_EQ(model.settings().skin(), BreathSkin::teal);
        EXPECT_EQ(model.settings().languageChoice(), LanguageChoice::system);
        EXPECT_EQ(settingsFileText().toUtf8(), contents);
    }
}

TEST_F(PreferencesTest, ChoosingADefaultRemovesItsKey)
{
    BreathModel model(shortcut_, modelServices());
    model.settings().setTheme(ThemeChoice::light);
    model.settings().setSkin(BreathSkin::amber);
    model.settings().setLanguageChoice(LanguageChoice::en);
    EXPECT_TRUE(settingsFileText().contains("nuvel.theme=light"));
    EXPECT_TRUE(settingsFileText().contains("nuvel.skin=amber"));
    EXPECT_TRUE(settingsFileText().contains("nuvel.language=en"));

    model.settings().setTheme(ThemeChoice::system);
    model.settings().setSkin(BreathSkin::teal);
    model.settings().setLanguageChoice(LanguageChoice::system);
    EXPECT_FALSE(settingsFileText().contains("nuvel.theme"));
    EXPECT_FALSE(settingsFileText().contains("nuvel.skin"));
    EXPECT_FALSE(settingsFileText().contains("nuvel.language"));
    EXPECT_FALSE(settingsFileText().contains("system"));
    EXPECT_FALSE(settingsFileText().contains("teal"));
}

TEST_F(PreferencesTest, SoundIsWrittenOnEveryAssignmentThemeAndSkinOnlyOnAChange)
{
    // Values the model cannot read: they show whether an assignment wrote anything.
    writeSettingsFile("[General]\nnuvel.soundOn=maybe\nnuvel.theme=Dark\nnuvel.skin=Teal\n");
    reopenSettings();
    BreathModel model(shortcut_, modelServices());
    ASSERT_FALSE(model.settings().soundOn());
    model.settings().setSoundOn(false);
    model.settings().setTheme(ThemeChoice::system);
    model.settings().setSkin(BreathSkin::teal);
    const QString text = settingsFileText();
    EXPECT_TRUE(text.contains("nuvel.soundOn=false"));
    EXPECT_TRUE(text.contains("nuvel.theme=Dark"));
    EXPECT_TRUE(text.contains("nuvel.skin=Teal"));
}

TEST_F(PreferencesTest, BadFilesGiveTheDefaultsAndAreNotRewrittenByReading)
{
    struct Case {
        const char *what;
        QByteArray contents;
    };
    const Case cases[] = {
        {"binary garbage", QByteArray("\x00\xff\xfe[[[=\x01\n\x80\x81", 10)},
        {"broken lines", "[General\n=\nnuvel.soundOn\n[\n=true\nnuvel.skin=amber=\"\n"},
        {"wrong types", "[General]\nnuvel.soundOn=@Variant(garbage)\nnuvel.skin=1, 2\n"
                        "nuvel.language=zh, en\nnuvel.theme=3\nnuvel.hotKeyCode=abc\n"
                        "nuvel.hotKeyModifiers=256\n"},
        {"a list for the shortcut",
         "[General]\nnuvel.hotKeyCode=16, 17\nnuvel.hotKeyModifiers=256\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeSettingsFile(c.contents);
        reopenSettings();
        BreathModel model(shortcut_, modelServices());
        EXPECT_FALSE(model.settings().soundOn());
        EXPECT_EQ(model.settings().theme(), ThemeChoice::system);
        EXPECT_EQ(model.settings().languageChoice(), LanguageChoice::system);
        EXPECT_EQ(model.shortcut().hotKeyCode(), 16);
        EXPECT_EQ(model.shortcut().hotKeyModifiers(), 256u);
        (void)model.s("甲", "a");
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.contents);
    }
}

// A value QSettings would rebuild from binary data (a hand-edited or another program's
// "@Variant(...)") is no setting of ours: it is not rebuilt, however large it claims to be,
// reads as the default and stays in the file through later changes.
TEST_F(PreferencesTest, AStreamedValueIsNotRebuiltAndStaysInTheFile)
{
    const QByteArray skin = R"(nuvel.skin=@Variant(\0\0\0\vex3f))";
    const QByteArray sound = R"(nuvel.soundOn = @Variant(\0\0\0\x1\x1))";
    writeSettingsFile("[General]\n" + skin + "\n" + sound + "\nnuvel.minutes=5\n");
    reopenSettings();
    BreathModel model(shortcut_, modelServices());
    EXPECT_EQ(model.settings().skin(), BreathSkin::teal);
    EXPECT_FALSE(model.settings().soundOn());
    EXPECT_EQ(model.settings().minutes(), 5);
    model.settings().setTheme(ThemeChoice::dark);
    EXPECT_EQ(model.settings().theme(), ThemeChoice::dark);
    const QList<QByteArray> lines = settingsFileText().toUtf8().split('\n');
    EXPECT_TRUE(lines.contains(skin)) << settingsFileText().toStdString();
    EXPECT_TRUE(lines.contains(R"(nuvel.soundOn=@Variant(\0\0\0\x1\x1))"))
        << settingsFileText().toStdString();
    EXPECT_TRUE(lines.contains("nuvel.theme=dark")) << settingsFileText().toStdString();
}

TEST_F(PreferencesTest, AnUnreadableFileGivesTheDefaults)
{
    // A folder where the file should be: nothing can be read from it (not even by root).
    QDir().mkpath(settingsPath());
    reopenSettings();
    BreathModel model(shortcut_, modelServices());
    EXPECT_EQ(model.settings().skin(), BreathSkin::teal);
    // It cannot be kept, so it is not taken: the skin in effect stays.
    model.settings().setSkin(BreathSkin::ink);
    EXPECT_EQ(model.settings().skin(), BreathSkin::teal);
    EXPECT_TRUE(QFileInfo(settingsPath()).isDir());
}

TEST_F(PreferencesTest, AConfigFolderThatCannotBeWrittenStillLetsNuvelRun)
{
    // The nuvel folder is a plain file, so nothing can be created inside it.
    QDir().mkpath(configHome());
    QFile blocker(QFileInfo(settingsPath()).absolutePath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    reopenSettings();
    BreathModel model(shortcut_, modelServices());
    // Nothing can be kept, so every setting stays as it is in effect.
    model.settings().setSoundOn(true);
    model.settings().setTheme(ThemeChoice::dark);
    model.settings().setLanguageChoice(LanguageChoice::zh);
    EXPECT_FALSE(model.settings().soundOn());
    EXPECT_EQ(model.settings().theme(), ThemeChoice::system);
    EXPECT_EQ(model.settings().languageChoice(), LanguageChoice::system);
    EXPECT_EQ(model.s("甲", "a"), "a");
    const auto values = readInNewProcess(configHome());
    EXPECT_EQ(values["soundOn"], "false");
}

TEST(IniPreferenceStore, TypedReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nuvel.conf");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "[General]\nflag=true\nzero=0\nword=violet\nnumber=42\nhuge=99999999999999999999\n"
            "list=a, b\nnegative=-7\nyes=yes\n");
    }
    platform::IniPreferenceStore store(path);
    EXPECT_TRUE(store.contains("flag"));
    EXPECT_FALSE(store.contains("absent"));
    EXPECT_TRUE(store.boolValue("flag"));
    EXPECT_TRUE(store.boolValue("yes"));
    EXPECT_FALSE(store.boolValue("zero"));
    EXPECT_FALSE(store.boolValue("word"));
    EXPECT_FALSE(store.boolValue("absent"));
    EXPECT_EQ(store.intValue("number"), 42);
    EXPECT_EQ(store.intValue("negative"), -7);
    EXPECT_EQ(store.intValue("word"), std::nullopt);
    EXPECT_EQ(store.intValue("huge"), std::nullopt);
    EXPECT_EQ(store.intValue("absent"), std::nullopt);
    EXPECT_EQ(store.textValue("word"), "violet");
    EXPECT_EQ(store.textValue("list"), std::nullopt);
    EXPECT_EQ(store.textValue("absent"), std::nullopt);

    store.setInt("number", 7);
    store.setBool("flag", false);
    store.setText("word", "amber");
    store.remove("zero");
    // Visible at once to the same store, with the types they were written with.
    EXPECT_EQ(store.intValue("number"), 7);
    EXPECT_FALSE(store.boolValue("flag"));
    EXPECT_EQ(store.textValue("word"), "amber");
    platform::IniPreferenceStore reread(path);
    EXPECT_EQ(reread.intValue("number"), 7);
    EXPECT_FALSE(reread.boolValue("flag"));
    EXPECT_EQ(reread.textValue("word"), "amber");
    EXPECT_FALSE(reread.contains("zero"));
}
