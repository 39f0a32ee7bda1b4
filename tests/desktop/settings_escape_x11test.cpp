// Esc on a real X server with a window manager, pressed with xdotool: in the settings
// window it closes the innermost thing open (a pop-up list, then a recording, then the
// window), while a breath goes on in the panel, whose own Esc still ends it but leaves
// other windows' pop-ups alone.
#include "app/model/BreathModel.h"
#include "app/panel/BreathPanelController.h"
#include "app/settings/HotKeyRecorder.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/tray/TrayMenu.h"
#include "app/update/UpdateCenter.h"
#include "support/HotKeyHolder.h"
#include "support/ModelFixture.h"
#include "support/NextTurn.h"
#include "support/WindowManagerSentinel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using x11test::key;
using x11test::xdotool;

namespace {

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// A real click at the middle of a widget.
bool click(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class SettingsEscape : public ModelFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under scripts/with-desktop.sh";
        ModelFixture::SetUp();
        // The breath shows on the real panel.
        controller_ = std::make_unique<BreathPanelController>(*model_, keyMonitors_);
        model_->breath().setStage(controller_.get());
        controller_->installEscape();
        ASSERT_TRUE(shortcut_.use(16, BreathHotKey::command, true)); // Super+Y
    }
    void TearDown() override
    {
        settings_.reset();
        if (controller_->panel())
            delete controller_->panel();
        shortcut_.unregisterAll();
        ModelFixture::TearDown();
    }

    // The settings window, active, at the screen's left edge: clear of the panel, which
    // stays above it in the middle.
    SettingsView &showSettings()
    {
        if (!settings_)
            settings_ = std::make_unique<SettingsView>(*model_, updates_, keyMonitors_);
        settings_->move(0, 0);
        settings_->show();
        settings_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(settings_.get()));
        EXPECT_TRUE(windowManagerCaughtUp());
        return *settings_;
    }

    // Every pop-up of the window, the custom rhythm's shown too.
    std::vector<QComboBox *> pickers()
    {
        model_->settings().setRhythm(BreathRhythm::custom);
        EXPECT_TRUE(nextTurnRan());
        std::vector<QComboBox *> all;
        for (QComboBox *picker : settings_->findChildren<QComboBox *>())
            if (picker->isVisible())
                all.push_back(picker);
        return all;
    }

    std::unique_ptr<BreathPanelController> controller_;
    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
    std::unique_ptr<SettingsView> settings_;
};

TEST_F(SettingsEscape, EscClosesTheListThenTheRecordingThenTheWindow)
{
    model_->breath().start();
    queue_.advance(0.01);
    QWidget *panel = controller_->panel();
    ASSERT_TRUE(panel && QTest::qWaitForWindowActive(panel));

    // A pop-up of another window opened while the panel is active (the tray item's menu)
    // has the panel's Esc first: it closes, the breath goes on.
    {
        TrayMenu menu(*model_, {[] {}, [] {}, [] {}});
        menu.popup(QPoint(900, 100));
        ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == &menu; }));
        ASSERT_EQ(QApplication::activeWindow(), panel);
        ASSERT_TRUE(key(QStringLiteral("Escape")));
        EXPECT_TRUE(waitFor([&] { return !menu.isVisible(); }));
        EXPECT_TRUE(nextTurnRan());
        EXPECT_EQ(model_->breath().step(), BreathModel::Step::inhale);
        EXPECT_TRUE(panel->isVisible());
    }

    SettingsView &settings = showSettings();
    const std::vector<QComboBox *> all = pickers();
    ASSERT_EQ(all.size(), 5u) << "language, theme, rhythm, length, remind me";

    // Each list, opened with a click, closes alone; the window and its value stay.
    for (QComboBox *picker : all) {
        SCOPED_TRACE(picker->accessibleName().toStdString());
        const int before = picker->currentIndex();
        ASSERT_TRUE(click(picker));
        ASSERT_TRUE(waitFor([&] { return picker->view()->isVisible(); }));
        ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() != nullptr; }));
        ASSERT_TRUE(key(QStringLiteral("Escape")));
        EXPECT_TRUE(waitFor([&] { return !picker->view()->isVisible(); }));
        EXPECT_TRUE(nextTurnRan());
        EXPECT_TRUE(settings.isVisible());
        EXPECT_EQ(picker->currentIndex(), before);
        EXPECT_EQ(model_->settings().rhythm(), BreathRhythm::custom);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&settings));
    }

    // A refused key, then Esc: the recording ends, the refusal goes with it, the window
    // stays and Super+Y is in service again.
    HotKeyRecorder *recorder = settings.form()->recorder();
    QLabel *footer = settings.form()->shortcutFooter();
    const QString usual = footer->text();
    ASSERT_TRUE(click(recorder->button()));
    ASSERT_TRUE(waitFor([&] { return recorder->recording(); }));
    ASSERT_TRUE(key(QStringLiteral("y")));
    ASSERT_TRUE(waitFor([&] { return footer->text() == u"Include Super, Alt or Ctrl."; }));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] { return !recorder->recording(); }));
    EXPECT_TRUE(nextTurnRan());
    EXPECT_TRUE(settings.isVisible());
    EXPECT_EQ(footer->text(), usual);
    EXPECT_EQ(model_->shortcut().hotKeyMessage(), std::nullopt);
    EXPECT_EQ(recorder->shortcutLabel()->text(), u"Super+Y");

    // Nothing open inside: Esc closes the window, also from a closed pop-up with the
    // focus. The breath went on all along.
    all.front()->setFocus();
    ASSERT_TRUE(waitFor([&] { return all.front()->hasFocus(); }));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] { return !settings.isVisible(); }));
    EXPECT_EQ(model_->breath().step(), BreathModel::Step::inhale);
    ASSERT_TRUE(panel->isVisible());

    // The panel's Esc ends the breath.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] { return model_->breath().step() == BreathModel::Step::idle; }));
    EXPECT_TRUE(waitFor([&] { return !panel->isVisible(); }));
}
