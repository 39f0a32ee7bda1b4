#include "app/look/ThemeColours.h"
#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/MenuView.h"
#include "app/tray/MenuWindow.h"
#include "app/update/UpdateCenter.h"
#include "platform/Appearance.h"
#include "support/ModelFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace {

QStringList visibleTexts(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (!label->isHidden())
            texts << label->text();
    for (const QPushButton *button : root.findChildren<QPushButton *>())
        if (!button->isHidden())
            texts << button->text();
    return texts;
}

} // namespace

class MenuViewTest : public ModelFixture {
protected:
    void SetUp() override
    {
        // The shortcut is offered only while the desktop holds it.
        shortcut_.use(16, BreathHotKey::command, true);
        ModelFixture::SetUp();
        view_ = std::make_unique<MenuView>(*model_, updates_, [](const QString &) {});
        view_->show();
    }
    void TearDown() override
    {
        view_.reset();
        shortcut_.unregisterAll();
        ModelFixture::TearDown();
    }
    void settle() { QCoreApplication::processEvents(); }

    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
    std::unique_ptr<MenuView> view_;
};

TEST_F(MenuViewTest, TheStatusFollowsTheBreath)
{
    using Step = BreathModel::Step;
    const std::tuple<Step, const char *, const char *> cases[] = {
        {Step::idle, "Breathe for one minute", "Start"},
        {Step::inhale, "Inhale", "End"},
        {Step::exhale, "Exhale", "End"},
        {Step::done, "Done", "Start"},
    };
    for (const auto &[step, subtitle, button] : cases) {
        model_->breath().setStep(step);
        settle();
        const QStringList texts = visibleTexts(*view_);
        EXPECT_TRUE(texts.contains(subtitle)) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(button)) << texts.join('|').toStdString();
    }
    model_->settings().setLanguageChoice(LanguageChoice::zh);
    model_->breath().setStep(Step::idle);
    settle();
    EXPECT_TRUE(visibleTexts(*view_).contains("跟着呼吸一分钟"));
    EXPECT_TRUE(visibleTexts(*view_).contains("Super+Y 开始"));
    EXPECT_TRUE(visibleTexts(*view_).contains("Ctrl+, 设置"));
}

TEST_F(MenuViewTest, TheButtonStartsOrEndsAndHidesThePanel)
{
    QPushButton *startEnd = nullptr;
    for (QPushButton *button : view_->findChildren<QPushButton *>())
        if (button->text() == "Start")
            startEnd = button;
    ASSERT_TRUE(startEnd);
    startEnd->click();
    queue_.advance(0.1);
    EXPECT_EQ(model_->breath().step(), BreathModel::Step::inhale);
    settle();
    EXPECT_EQ(startEnd->text(), "End");
    startEnd->click();
    EXPECT_EQ(model_->breath().step(), BreathModel::Step::idle);
    EXPECT_EQ(stage_.hidden, 1);
}

TEST_F(MenuViewTest, TheShortcutHintFollowsANewShortcut)
{
    EXPECT_TRUE(visibleTexts(*view_).contains("Super+Y start"));
    model_->shortcut().setHotKeyCode(40);
    model_->shortcut().setHotKeyModifiers(0x1100);
    settle();
    EXPECT_TRUE(visibleTexts(*view_).contains("Ctrl+Super+K start"));
}

// A shortcut that does not start a breath is not offered as the way to start one.
TEST_F(MenuViewTest, TheShortcutHintOnlyWhileTheDesktopHoldsTheShortcut)
{
    using Status = platform::HotKeyService::Status;
    const struct {
        const char *what;
        Status answer;
        bool offers;
        bool retry;
        bool hint;
    } cases[] = {
        {"registered", platform::HotKeyService::noError, true, false, true},
        {"held by another program", platform::HotKeyService::alreadyRegistered, true, true, false},
        {"refused, no retry", platform::HotKeyService::cannotRegister, true, false, false},
        {"being retried", platform::HotKeyService::cannotRegister, true, true, false},
        {"no global shortcuts here", platform::HotKeyService::cannotRegister, false, true, false},
    };
    const QString hint = shortcut_.label(16, BreathHotKey::command, false) + " start";
    for (const auto &c : cases) {
        hotKeys_.answer = c.answer;
        hotKeys_.offers = c.offers;
        if (c.answer == platform::HotKeyService::alreadyRegistered)
            hotKeys_.held = {{16, BreathHotKey::command}};
        shortcut_.use(16, BreathHotKey::command, c.retry);
        settle();
        EXPECT_EQ(visibleTexts(*view_).contains(hint), c.hint) << c.what;
        EXPECT_EQ(visibleTexts(*view_).filter(" start").size(), c.hint ? 1 : 0) << c.what;
        hotKeys_.held.clear();
    }
    shortcut_.releaseRegistration(); // while the recorder records
    settle();
    EXPECT_FALSE(visibleTexts(*view_).contains(hint));
}

TEST_F(MenuViewTest, TheUpdateNoticeOnlyWhileANewerVersionIsKnown)
{
    const auto notices = [this] {
        QStringList found;
        for (const QString &text : visibleTexts(*view_))
            if (text.contains("available"))
                found << text;
        return found;
    };
    for (const UpdateState &state : {UpdateState::idle(), UpdateState::checking(),
                                     UpdateState::current(), UpdateState::failed()}) {
        updates_.setState(state);
        settle();
        EXPECT_TRUE(notices().isEmpty()) << toString(state).toStdString();
    }
    updates_.setState(UpdateState::available("1.3", QUrl("https://example.org/nuvel")));
    settle();
    EXPECT_EQ(notices(), QStringList{"Version 1.3 is available"});
    model_->settings().setLanguageChoice(LanguageChoice::zh);
    settle();
    EXPECT_TRUE(visibleTexts(*view_).contains("有新版本 1.3"));
}

TEST_F(MenuViewTest, ShowingAppliesTheThemeToItsWindow)
{
    QWidget window;
    auto *view = new MenuView(
        *model_, updates_, [](const QString &) {}, &window);
    Q_UNUSED(view);
    model_->settings().setTheme(ThemeChoice::dark);
    platform::setAppearance(&window, platform::Appearance::light, desktop_);
    window.show();
    EXPECT_TRUE(platform::isDark(&window));
}

// The click on the tray item that took the focus away (and so hid the window) does not
// bring it straight back; one after the guard, on the breath's clock, does.
TEST_F(MenuViewTest, TheWindowBesideATrayStaysHiddenForTheClickThatHidIt)
{
    MenuWindow window(new MenuView(*model_, updates_, [](const QString &) {}), true,
                      QStringLiteral("Nuvel"), queue_);
    window.toggleNear({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    ASSERT_FALSE(window.isVisible());
    queue_.advance((MenuWindow::reopenGuardMs - 50) / 1000.0);
    window.toggleNear({});
    EXPECT_FALSE(window.isVisible());
    queue_.advance(0.1);
    window.toggleNear({});
    EXPECT_TRUE(window.isVisible());
}

// Beside a tray the window has no frame of the window manager's: its own edge stands
// apart from its face and from a window of either theme under it.
TEST_F(MenuViewTest, TheWindowBesideATrayHasAnEdgeOfItsOwn)
{
    for (const bool dark : {false, true}) {
        model_->settings().setTheme(dark ? ThemeChoice::dark : ThemeChoice::light);
        MenuWindow window(new MenuView(*model_, updates_, [](const QString &) {}), true,
                          QStringLiteral("Nuvel"), queue_);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        QImage image(window.size(), QImage::Format_RGB32);
        window.render(&image);
        const QColor face = window.palette().color(QPalette::Window);
        for (const QPoint at : {QPoint(window.width() / 2, 0), QPoint(0, window.height() / 2),
                                QPoint(window.width() / 2, window.height() - 1),
                                QPoint(window.width() - 1, window.height() / 2)}) {
            const QColor edge(image.pixel(at));
            EXPECT_GE(contrastRatio(edge, face), 1.5) << dark << " at " << at.x() << "," << at.y();
            for (const QColor under :
                 {QColor(Qt::white), platform::lightPalette().color(QPalette::Window),
                  platform::darkPalette().color(QPalette::Window)})
                if (contrastRatio(under, face) < 1.5) {
                    EXPECT_GE(contrastRatio(edge, under), 1.5)
                        << dark << " over " << under.name().toStdString();
                }
        }
    }
}
