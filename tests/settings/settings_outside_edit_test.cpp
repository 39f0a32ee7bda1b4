// The settings file changed by another program while Nuvel runs, on the real file system:
// edits (by replacing the file or writing it in place), a deletion and an edit that keeps
// the file's size and modification time reach the model and the settings window, and
// Nuvel's next save starts from what the file holds then.
#include "app/model/BreathModel.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/settings/SkinPicker.h"
#include "app/settings/ToggleSwitch.h"
#include "app/update/UpdateCenter.h"
#include "support/ModelFixture.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As most editors save: a new file renamed over the old one.
void replaceFile(const QString &path, const QByteArray &text)
{
    const QString temporary = path + ".edit~";
    QFile file(temporary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    ASSERT_EQ(
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
}

// As a shell redirection does: truncated, then written in place.
void rewriteInPlace(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

const QByteArray stored = "[General]\nnuvel.language=en\nnuvel.skin=amber\nnuvel.theme=light\n";

} // namespace

class SettingsOutsideEditTest : public ModelFixture {
protected:
    void SetUp() override
    {
        // The model reads a settings file that is there before it.
        writeSettingsFile(stored);
        reopenSettings();
        ModelFixture::SetUp();
        updates_ =
            std::make_unique<UpdateCenter>(UpdateLookup::Endpoint{}, https_, browser_, desktop_);
        view_ = std::make_unique<SettingsView>(*model_, *updates_, keyMonitors_);
        view_->show();
    }
    void TearDown() override
    {
        view_.reset();
        model_.reset();
    }
    SettingsForm &form() { return *view_->form(); }
    // Lets the watcher see the change and the views refresh.
    bool settles(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(condition, 5000);
    }

    std::unique_ptr<UpdateCenter> updates_;
    std::unique_ptr<SettingsView> view_;
};

TEST_F(SettingsOutsideEditTest, EditsReachTheModelAndTheWindowWithoutBeingWrittenBack)
{
    QSignalSpy themes(model_.get(), &BreathModel::themeChanged);
    QSignalSpy languages(model_.get(), &BreathModel::languageChanged);
    QSignalSpy reminders(model_.get(), &BreathModel::remindMinutesChanged);
    QSignalSpy changes(model_.get(), &BreathModel::willChange);

    // Replaced whole, with a value Nuvel cannot read among the ones it can.
    const QByteArray edited = "[General]\nnuvel.language=en\nnuvel.skin=moss\nnuvel.theme=dark\n"
                              "nuvel.soundOn=true\nnuvel.remindMinutes=30\nnuvel.minutes=7\n";
    replaceFile(settingsPath(), edited);
    ASSERT_TRUE(settles([&] { return model_->settings().theme() == ThemeChoice::dark; }));
    EXPECT_EQ(model_->settings().skin(), BreathSkin::moss);
    EXPECT_TRUE(model_->settings().soundOn());
    EXPECT_EQ(model_->settings().remindMinutes(), 30);
    EXPECT_EQ(model_->settings().minutes(), 1) << "an unreadable value counts as the default";
    ASSERT_TRUE(settles([&] { return form().soundSwitch()->isChecked(); }));
    EXPECT_EQ(form().themePicker()->currentIndex(), int(ThemeChoice::dark));
    EXPECT_EQ(themes.count(), 1);
    EXPECT_EQ(reminders.count(), 1);
    EXPECT_EQ(languages.count(), 0);
    // One assignment for each of the four fields that changed.
    EXPECT_EQ(changes.count(), 4);
    EXPECT_EQ(contents(settingsPath()), edited) << "nothing is stored back";

    // Written in place, after which the file is still followed.
    rewriteInPlace(settingsPath(), "[General]\nnuvel.language=zh\nnuvel.theme=dark\n");
    ASSERT_TRUE(settles([&] { return model_->settings().languageChoice() == LanguageChoice::zh; }));
    EXPECT_EQ(model_->settings().skin(), BreathSkin::teal);
    EXPECT_FALSE(model_->settings().soundOn());
    EXPECT_EQ(model_->settings().remindMinutes(), 0);
    ASSERT_TRUE(settles([&] {
        return form().languagePicker()->currentIndex() == int(LanguageChoice::zh) &&
               !form().soundSwitch()->isChecked();
    }));
    EXPECT_EQ(themes.count(), 1) << "the theme did not change again";
    EXPECT_EQ(languages.count(), 1);

    // Nuvel's own save is no outside change: nothing is read back into the model.
    QSignalSpy outside(&preferences(), &platform::PreferenceStore::changedOutside);
    form().soundSwitch()->click();
    EXPECT_TRUE(model_->settings().soundOn());
    QTest::qWait(400);
    EXPECT_EQ(outside.count(), 0);
    EXPECT_TRUE(contents(settingsPath()).contains("nuvel.soundOn=true"));
    EXPECT_TRUE(contents(settingsPath()).contains("nuvel.language=zh"));
}

TEST_F(SettingsOutsideEditTest, ADeletedFileMeansTheDefaultsUntilOneAppears)
{
    ASSERT_TRUE(QFile::remove(settingsPath()));
    ASSERT_TRUE(settles([&] { return model_->settings().skin() == BreathSkin::teal; }));
    EXPECT_EQ(model_->settings().theme(), ThemeChoice::system);
    EXPECT_EQ(model_->settings().languageChoice(), LanguageChoice::system);
    QTest::qWait(300);
    EXPECT_FALSE(QFileInfo::exists(settingsPath())) << "reading the defaults writes nothing";

    // A new file from elsewhere is seen through the folder.
    replaceFile(settingsPath(), "[General]\nnuvel.skin=ink\n");
    ASSERT_TRUE(settles([&] { return model_->settings().skin() == BreathSkin::ink; }));

    // And the whole folder gone and made again.
    ASSERT_TRUE(QDir(QFileInfo(settingsPath()).path()).removeRecursively());
    ASSERT_TRUE(settles([&] { return model_->settings().skin() == BreathSkin::teal; }));
    model_->settings().setSkin(BreathSkin::amber);
    EXPECT_EQ(contents(settingsPath()), "[General]\nnuvel.skin=amber\n");
    replaceFile(settingsPath(), "[General]\nnuvel.skin=moss\n");
    ASSERT_TRUE(settles([&] { return model_->settings().skin() == BreathSkin::moss; }));
}

// An edit that leaves the size and the modification time as they were, then at once (before
// any watcher could tell) a change in the window: the save is made on top of the edit.
TEST_F(SettingsOutsideEditTest, ASameSizeEditIsNotOverwrittenByTheNextSave)
{
    const QDateTime modified = QFileInfo(settingsPath()).lastModified();
    const QByteArray edited = "[General]\nnuvel.language=zh\nnuvel.skin=amber\nnuvel.theme=light\n";
    ASSERT_EQ(edited.size(), stored.size());
    rewriteInPlace(settingsPath(), edited);
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(settingsPath()).lastModified(), modified);

    form().soundSwitch()->click();
    EXPECT_EQ(contents(settingsPath()),
              "[General]\nnuvel.language=zh\nnuvel.skin=amber\nnuvel.soundOn=true\n"
              "nuvel.theme=light\n");
    // The language the save found is announced too.
    ASSERT_TRUE(settles([&] { return model_->settings().languageChoice() == LanguageChoice::zh; }));
    EXPECT_TRUE(model_->settings().soundOn());
}

// The shortcut in the file: registered anew when its keys change, not when anything else
// does; a pair the rules refuse leaves the default.
TEST_F(SettingsOutsideEditTest, TheShortcutIsRegisteredAgainOnlyWhenItsKeysChange)
{
    shortcut_.registerAtLaunch(model_->shortcut().hotKeyCode(),
                               model_->shortcut().hotKeyModifiers());
    QTest::qWait(50);
    queue_.advance(1);
    const size_t attempts = hotKeys_.attempts.size();

    replaceFile(settingsPath(), stored + "nuvel.hotKeyCode=37\nnuvel.hotKeyModifiers=768\n");
    ASSERT_TRUE(settles([&] { return model_->shortcut().hotKeyCode() == 37; }));
    EXPECT_EQ(model_->shortcut().hotKeyModifiers(), 768u);
    ASSERT_EQ(hotKeys_.attempts.size(), attempts + 1);
    EXPECT_EQ(hotKeys_.attempts.back().keyCode, 37);

    replaceFile(settingsPath(),
                stored + "nuvel.hotKeyCode=37\nnuvel.hotKeyModifiers=768\nnuvel.soundOn=true\n");
    ASSERT_TRUE(settles([&] { return model_->settings().soundOn(); }));
    EXPECT_EQ(hotKeys_.attempts.size(), attempts + 1) << "the keys did not change";

    // No modifier at all: refused, so the default comes back.
    replaceFile(settingsPath(), stored + "nuvel.hotKeyCode=37\nnuvel.hotKeyModifiers=0\n");
    ASSERT_TRUE(
        settles([&] { return model_->shortcut().hotKeyCode() == BreathHotKey::defaultKeyCode; }));
    EXPECT_EQ(model_->shortcut().hotKeyModifiers(), BreathHotKey::defaultModifiers);
    EXPECT_EQ(hotKeys_.attempts.size(), attempts + 2);
}
