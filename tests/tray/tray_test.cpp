#include "app/NuvelApp.h"
#include "app/model/BreathModel.h"
#include "app/tray/MenuWindow.h"
#include "app/tray/TrayFallback.h"
#include "app/tray/TrayIcon.h"
#include "platform/linux/TrayItem.h"
#include "support/HostProcess.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

class TrayTest : public TestPlatform {};

namespace {

constexpr TrayState allStates[] = {TrayState::idle, TrayState::inhale, TrayState::exhale,
                                   TrayState::done};

// Pixels lit by the cloud: clearly brighter than the dark disc it sits on.
int litPixels(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qGray(image.pixel(x, y)) > 90 && qAlpha(image.pixel(x, y)) > 200;
    return lit;
}

} // namespace

TEST_F(TrayTest, TheLabelFollowsEveryModelChange)
{
    NuvelApp app(services(), UpdateLookup::Endpoint{});
    BreathModel &model = app.model();
    using Step = BreathModel::Step;
    struct Case {
        Step step;
        LanguageChoice language;
        const char *label;
    };
    const Case cases[] = {
        {Step::idle, LanguageChoice::en, "Nuvel"},    {Step::inhale, LanguageChoice::en, "Inhale"},
        {Step::exhale, LanguageChoice::en, "Exhale"}, {Step::done, LanguageChoice::en, "Nuvel"},
        {Step::idle, LanguageChoice::zh, "澄息"},     {Step::inhale, LanguageChoice::zh, "吸气"},
        {Step::exhale, LanguageChoice::zh, "呼气"},   {Step::done, LanguageChoice::zh, "澄息"},
    };
    for (const Case &c : cases) {
        model.breath().setStep(c.step);
        model.settings().setLanguageChoice(c.language);
        QCoreApplication::processEvents();
        EXPECT_EQ(app.label(), c.label);
        EXPECT_EQ(app.trayIcon()->toolTip(), c.label);
    }
}

TEST_F(TrayTest, TheImageChangesWithThePhaseAlone)
{
    NuvelApp app(services(), UpdateLookup::Endpoint{});
    BreathModel &model = app.model();
    const auto shown = [&] {
        QCoreApplication::processEvents();
        return app.trayIcon()->icon().cacheKey();
    };
    const qint64 idle = shown();
    // Language, skin and sound change the label or the panel, never the image.
    model.settings().setLanguageChoice(LanguageChoice::zh);
    model.settings().setSkin(BreathSkin::amber);
    model.settings().setSoundOn(false);
    EXPECT_EQ(shown(), idle);

    model.breath().setStep(BreathModel::Step::inhale);
    const qint64 inhale = shown();
    EXPECT_NE(inhale, idle);
    // A new phase of the same kind, as each of the six inhales begins, draws nothing new.
    model.breath().setPhaseBegan(model.breath().phaseBegan() + 10);
    model.breath().setStep(BreathModel::Step::inhale);
    EXPECT_EQ(shown(), inhale);
    model.breath().setStep(BreathModel::Step::exhale);
    EXPECT_NE(shown(), inhale);
}

TEST_F(TrayTest, EveryStateIsItsOwnSharpImageAtEverySize)
{
    const QIcon icon = trayCloudIcon(TrayState::idle);
    // A StatusNotifierItem host is sent these, and picks the one that fits its panel.
    EXPECT_EQ(icon.availableSizes(),
              (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}}));
    for (const QSize size : trayIconSizes()) {
        for (const qreal scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << size.width() << " px at " << scale);
            // Drawn at the device's pixels, not scaled up from a smaller image.
            const QPixmap pixmap = icon.pixmap(size, scale);
            EXPECT_EQ(pixmap.size(), size * scale);
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(size));
            const QImage image = pixmap.toImage();
            // A disc: opaque in the middle, clear in the corners.
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);

            std::vector<QImage> images;
            for (const TrayState state : allStates)
                images.push_back(trayImage(state, image.width()));
            for (size_t a = 0; a < images.size(); ++a)
                for (size_t b = a + 1; b < images.size(); ++b)
                    EXPECT_NE(images[a], images[b]) << "states " << a << " and " << b;
            // Swollen on the inhale, small on the exhale, the resting cloud between.
            const int idle = litPixels(images[0]);
            EXPECT_GT(litPixels(images[1]), idle * 5 / 4);
            EXPECT_LT(litPixels(images[2]), idle * 3 / 4);
        }
    }
}

// Where the tray item's window hangs from when the panel gives no place: never the
// pointer of another display server in a Wayland session.
TEST(TrayAnchorTest, TheClickThenThePointerOnX11ThenThePanelsCorner)
{
    using platform::SessionType;
    const QRect screen(0, 0, 1280, 800);
    const QPoint pointer(300, 400);
    const struct {
        const char *what;
        std::optional<QPoint> click;
        SessionType session;
        QRect available;
        QPoint anchor;
    } cases[] = {
        {"a click's place", QPoint(900, 12), SessionType::wayland, {0, 32, 1280, 768}, {900, 12}},
        {"the pointer on X11", std::nullopt, SessionType::x11, {0, 32, 1280, 768}, pointer},
        {"a top panel", std::nullopt, SessionType::wayland, {0, 32, 1280, 768}, {1279, 32}},
        {"a bottom panel", std::nullopt, SessionType::wayland, {0, 0, 1280, 760}, {1279, 759}},
        {"a left panel", std::nullopt, SessionType::wayland, {48, 0, 1232, 800}, {48, 0}},
        {"no panel said", std::nullopt, SessionType::wayland, screen, {1279, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::trayAnchor(c.click, c.session, pointer, screen, c.available).topLeft(),
                  c.anchor)
            << c.what;
}

namespace {

// A StatusNotifierWatcher that takes the question whether a panel shows items and sits
// on it for five seconds, as a hung panel service would.
const char *const silentWatcher = R"(
import time
from gi.repository import Gio, GLib
xml = """<node><interface name='org.kde.StatusNotifierWatcher'>
<property name='IsStatusNotifierHostRegistered' type='b' access='read'/></interface></node>"""
def get(connection, sender, path, interface, name):
    time.sleep(5)
    return GLib.Variant('b', True)
def bus_acquired(connection, name):
    connection.register_object('/StatusNotifierWatcher',
                               Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], None, get, None)
def acquired(connection, name):
    print('ready', flush=True)
Gio.bus_own_name(Gio.BusType.SESSION, 'org.kde.StatusNotifierWatcher', 0, bus_acquired,
                 acquired, None)
GLib.MainLoop().run()
)";

} // namespace

// Launching does not wait on the panel's services: with a watcher that does not answer,
// launch returns at once, and once the question has timed out the item's window stands
// alone (this desktop has no XEmbed tray either).
TEST_F(TrayTest, ASilentPanelServiceHoldsUpNeitherTheLaunchNorTheWindow)
{
    HostProcess watcher;
    ASSERT_TRUE(watcher.start({"/usr/bin/python3", "-c", silentWatcher},
                              QProcessEnvironment::systemEnvironment(),
                              dir_.filePath("watcher.log"), false));
    ASSERT_EQ(watcher.firstLine(), "ready");
    NuvelApp app(services(), UpdateLookup::Endpoint{});
    app.launch();
    EXPECT_FALSE(app.trayIcon()->isVisible());
    EXPECT_FALSE(app.menuWindow().isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.menuWindow().isVisible(); }, 4000));
    EXPECT_FALSE(app.trayIcon()->isVisible());
}

// The program asks the panel's question before it builds the rest: once the answer has
// come, the item goes up within show(). An item that was not asked ahead is placed all the
// same: on a later turn, or within show() where the bus's thread had the answer by then.
// (No watcher and no XEmbed tray here: both items stand alone.)
TEST_F(TrayTest, AQuestionAskedAheadPlacesTheItemWithinShow)
{
    platform::TrayItem::askAhead();
    // The bus answers in order: by the time this call returns, so has the question.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.kde.StatusNotifierWatcher")));
    platform::TrayItem asked(QStringLiteral("test.asked"), {QSize(22, 22)});
    QSignalSpy askedPlaced(&asked, &platform::TrayItem::placed);
    asked.show();
    ASSERT_EQ(askedPlaced.count(), 1);
    EXPECT_FALSE(askedPlaced.first().first().toBool());

    platform::TrayItem later(QStringLiteral("test.later"), {QSize(22, 22)});
    QSignalSpy laterPlaced(&later, &platform::TrayItem::placed);
    later.show();
    ASSERT_TRUE(laterPlaced.count() == 1 || laterPlaced.wait(2000));
    EXPECT_FALSE(laterPlaced.first().first().toBool());
}

// The window Nuvel opened for want of a tray goes when one comes, unless the user took it
// over: asked for it, or typed or clicked in it (a press in another of Nuvel's windows
// does not count).
TEST(TrayFallbackTest, TheWindowGoesWhenATrayComesUnlessTheUserTookIt)
{
    const struct {
        const char *what;
        std::function<void(TrayFallback &, QWidget &window, QWidget &other)> meanwhile;
        bool stays;
    } cases[] = {
        {"nothing", [](TrayFallback &, QWidget &, QWidget &) {}, false},
        {"asked for", [](TrayFallback &fallback, QWidget &, QWidget &) { fallback.claim(); }, true},
        {"a key in it",
         [](TrayFallback &, QWidget &window, QWidget &) {
             QTest::keyClick(window.findChild<QPushButton *>(), Qt::Key_Shift);
         },
         true},
        {"a click in it",
         [](TrayFallback &, QWidget &window, QWidget &) {
             QTest::mouseClick(&window, Qt::LeftButton);
         },
         true},
        {"a click elsewhere",
         [](TrayFallback &, QWidget &, QWidget &other) {
             QTest::mouseClick(&other, Qt::LeftButton);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        new QPushButton(QStringLiteral("Start"), &window);
        QWidget other;
        window.show();
        other.show();
        TrayFallback fallback;
        fallback.opened(&window);
        c.meanwhile(fallback, window, other);
        EXPECT_EQ(fallback.unclaimed(), !c.stays);
        fallback.trayCame();
        EXPECT_EQ(window.isVisible(), c.stays);
        EXPECT_TRUE(other.isVisible());
    }
}
