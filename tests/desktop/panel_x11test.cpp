// The breath panel on a real X server with a window manager (scripts/with-desktop.sh).
#include "app/core/BreathTask.h"
#include "app/model/BreathModel.h"
#include "app/panel/BreathPanelController.h"
#include "app/panel/BreathView.h"
#include "app/settings/HotKeyRecorder.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/tray/MenuView.h"
#include "app/update/UpdateCenter.h"
#include "platform/KeyMonitors.h"
#include "platform/qt/QtKeyMonitors.h"
#include "support/ModelFixture.h"
#include "support/NextTurn.h"
#include "support/WindowManagerSentinel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {

void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    process.waitForFinished(5000);
}

QString property(QWidget *window, const char *name)
{
    QProcess process;
    process.start("xprop", {"-id", QString::number(window->winId()), name});
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Counts key presses that reach a widget.
class KeyCounter final : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        presses += event->type() == QEvent::KeyPress;
        return false;
    }
};

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 5000);
}

} // namespace

class PanelOnDesktop : public ModelFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under scripts/with-desktop.sh";
        ModelFixture::SetUp();
        // The breath shows on the real panel.
        controller_ = std::make_unique<BreathPanelController>(*model_, keyMonitors_);
        model_->breath().setStage(controller_.get());
        controller_->installEscape();
    }
    void TearDown() override
    {
        if (controller_->panel())
            delete controller_->panel();
        ModelFixture::TearDown();
    }

    QWidget *startBreath()
    {
        model_->breath().start();
        queue_.advance(0.01);
        QWidget *panel = controller_->panel();
        EXPECT_TRUE(panel);
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel));
        return panel;
    }

    void expectCentred(QWidget *panel)
    {
        const QPoint screenCentre = panel->screen()->availableGeometry().center();
        // Its contents, at the first breath and every later one alike.
        ASSERT_TRUE(windowManagerCaughtUp());
        const QPoint centre = panel->geometry().center();
        EXPECT_LE((centre - screenCentre).manhattanLength(), 4)
            << centre.x() << "," << centre.y() << " vs " << screenCentre.x() << ","
            << screenCentre.y();
    }

    std::unique_ptr<BreathPanelController> controller_;
};

TEST_F(PanelOnDesktop, TheFirstBreathMakesACentredPanelAboveOtherWindowsOnEveryWorkspace)
{
    EXPECT_FALSE(controller_->panel());
    QWidget *panel = startBreath();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->size(), QSize(320, 360));
    EXPECT_EQ(panel->windowTitle(), "Nuvel");
    expectCentred(panel);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(
        waitFor([&] { return property(panel, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(waitFor([&] { return property(panel, "_NET_WM_DESKTOP").contains("4294967295"); }));
    // No taskbar entry for the panel.
    EXPECT_TRUE(property(panel, "_NET_WM_WINDOW_TYPE").contains("_NET_WM_WINDOW_TYPE_UTILITY"));
}

TEST_F(PanelOnDesktop, EscWhileThePanelIsActiveEndsTheBreathAndNeverReachesItsContent)
{
    QWidget *panel = startBreath();
    ASSERT_EQ(model_->breath().step(), BreathModel::Step::inhale);
    KeyCounter counter;
    for (QWidget *child : panel->findChildren<QWidget *>())
        child->installEventFilter(&counter);
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return model_->breath().step() == BreathModel::Step::idle; }));
    EXPECT_TRUE(waitFor([&] { return !panel->isVisible(); }));
    EXPECT_EQ(counter.presses, 0);
}

TEST_F(PanelOnDesktop, EscInAnotherNuvelWindowLeavesTheBreathAlone)
{
    startBreath();
    QWidget other;
    other.setWindowTitle("Nuvel Settings");
    KeyCounter counter;
    other.installEventFilter(&counter);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return counter.presses == 1; }));
    EXPECT_EQ(model_->breath().step(), BreathModel::Step::inhale);
    EXPECT_TRUE(controller_->panel()->isVisible());
}

TEST_F(PanelOnDesktop, TheCloseButtonHaltsAndTheNextBreathIsCentredAgain)
{
    QWidget *panel = startBreath();
    panel->move(20, 40);
    ASSERT_TRUE(windowManagerCaughtUp());
    ASSERT_LT((panel->frameGeometry().topLeft() - QPoint(20, 40)).manhattanLength(), 40);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel)) << "the sentinel took no focus";
    // The window manager's close, as its title-bar button sends it.
    xdotool({"key", "alt+F4"});
    EXPECT_TRUE(waitFor([&] { return model_->breath().step() == BreathModel::Step::idle; }));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(model_->breath().task());

    QWidget *again = startBreath();
    EXPECT_EQ(again, panel) << "the panel is kept and reused";
    expectCentred(again);
}

TEST_F(PanelOnDesktop, TheFinishedBreathTakesThePanelAwayFromUnderThePointerAndItComesBack)
{
    QWidget *panel = startBreath();
    const QPoint centre = panel->mapToGlobal(panel->rect().center());
    xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
    ASSERT_TRUE(waitFor([&] { return panel->underMouse(); }));

    queue_.advance(BreathTask::lingerSeconds + 61);
    EXPECT_TRUE(waitFor([&] { return !panel->isVisible(); }));
    EXPECT_EQ(model_->breath().step(), BreathModel::Step::idle);

    QWidget *again = startBreath();
    EXPECT_EQ(again, panel);
    EXPECT_TRUE(again->isVisible());
    EXPECT_TRUE(model_->breath().running());
}

TEST_F(PanelOnDesktop, PresentingDuringABreathKeepsThePanelWhereItIs)
{
    QWidget *panel = startBreath();
    panel->move(30, 50);
    // The window manager has placed the frame before it is read.
    ASSERT_TRUE(windowManagerCaughtUp());
    const QPoint where = panel->frameGeometry().topLeft();
    EXPECT_LT((where - QPoint(30, 50)).manhattanLength(), 40);
    controller_->present();
    // Whatever presenting asked of the window manager has been done and heard.
    ASSERT_TRUE(windowManagerCaughtUp());
    EXPECT_EQ(panel->frameGeometry().topLeft(), where);
    EXPECT_EQ(model_->breath().step(), BreathModel::Step::inhale);
}

// Esc (and Ctrl+W) close the settings window, Esc the tray item's window; the breath
// going on in the panel is left alone. While the recorder waits for a key, Esc only ends
// the recording.
TEST_F(PanelOnDesktop, EscClosesNuvelsOtherWindowsAndLeavesTheBreathAlone)
{
    startBreath();
    fakes::HttpsClient https;
    fakes::Browser browser;
    UpdateCenter updates(UpdateLookup::Endpoint{}, https, browser, desktop_);
    SettingsView settings(*model_, updates, keyMonitors_);
    MenuView menu(*model_, updates, [](const QString &) {});
    const auto showActive = [](QWidget &window) {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    };
    struct Case {
        QWidget *window;
        const char *keys;
    };
    for (const Case &c :
         {Case{&settings, "Escape"}, Case{&settings, "ctrl+w"}, Case{&menu, "Escape"}}) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(showActive(*c.window));
        xdotool({"key", c.keys});
        EXPECT_TRUE(waitFor([&] { return !c.window->isVisible(); }));
        EXPECT_EQ(model_->breath().step(), BreathModel::Step::inhale);
        EXPECT_TRUE(controller_->panel()->isVisible());
    }

    ASSERT_TRUE(showActive(settings));
    HotKeyRecorder *recorder = settings.form()->recorder();
    recorder->button()->click();
    ASSERT_TRUE(recorder->recording());
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return !recorder->recording(); }));
    // The key has been handled; a turn of the loop lets anything it queued run too.
    EXPECT_TRUE(nextTurnRan());
    EXPECT_TRUE(settings.isVisible());
}
