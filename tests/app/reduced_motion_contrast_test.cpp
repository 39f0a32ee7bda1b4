// The desktop's accessibility preferences in the windows: with less motion the cloud
// still swells and sinks but its particles hold still, and the About page's prose stands
// still and moves only by hand; with high contrast every text, the phase word too, is
// black or white, whichever stands out more. Both follow a change live.
#include "app/about/AboutPage.h"
#include "app/about/RisingLines.h"
#include "app/look/ThemeColours.h"
#include "app/model/BreathModel.h"
#include "app/panel/BreathView.h"
#include "app/sphere/BreathMark.h"
#include "app/sphere/BreathSphereView.h"
#include "app/sphere/PhaseWord.h"
#include "app/sphere/SphereRenderer.h"
#include "app/sphere/WordRenderer.h"
#include "app/update/UpdateCenter.h"
#include "platform/Appearance.h"
#include "platform/qt/FrameClock.h"
#include "platform/qt/HighContrast.h"
#include "platform/qt/TextStyles.h"
#include "support/BreathViewFixture.h"
#include "support/TestPlatform.h"
#include "support/WindowPictures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

namespace {

double luminance(const QColor &colour)
{
    return sphereword::luminance(colour);
}

double contrast(const QColor &a, const QColor &b)
{
    return sphereword::contrast(luminance(a), luminance(b));
}

} // namespace

// Every text role against the background it is drawn on, in the light and the dark theme.
TEST(HighContrastPalette, EveryTextIsBlackOrWhiteAtItsStrongest)
{
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::PlaceholderText, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::HighlightedText, QPalette::Highlight}};
    for (const QPalette &theme : {platform::lightPalette(), platform::darkPalette()}) {
        EXPECT_FALSE(platform::isHighContrast(theme));
        const QPalette strong = platform::highContrast(theme);
        EXPECT_TRUE(platform::isHighContrast(strong));
        EXPECT_EQ(strong.color(QPalette::Window), theme.color(QPalette::Window));
        for (const auto &[text, background] : pairs) {
            const QColor ink = strong.color(text);
            const QColor under = strong.color(background);
            EXPECT_TRUE(ink == Qt::black || ink == Qt::white) << text;
            const QColor other = ink == Qt::black ? QColor(Qt::white) : QColor(Qt::black);
            EXPECT_GE(contrast(ink, under), contrast(other, under)) << text;
            EXPECT_GE(contrast(ink, under), contrast(theme.color(text), under)) << text;
        }
        // Secondary and tertiary text at full strength.
        EXPECT_EQ(platform::secondaryText(strong), strong.color(QPalette::WindowText));
        EXPECT_EQ(platform::tertiaryText(strong), strong.color(QPalette::WindowText));
        EXPECT_LT(platform::secondaryText(theme).alphaF(), 1);
    }
}

class DesktopPreferencesInWindows : public TestPlatform {};

TEST_F(DesktopPreferencesInWindows, HighContrastLiesOverEveryAppearanceAndFollowsLive)
{
    for (const auto appearance :
         {platform::Appearance::none, platform::Appearance::light, platform::Appearance::dark}) {
        SCOPED_TRACE(int(appearance));
        desktop_.setAccessibility(true, false);
        QWidget window;
        auto *caption = new QLabel(QStringLiteral("Esc to end"), &window);
        platform::style(caption, platform::TextStyle::caption, platform::Foreground::secondary);
        platform::setAppearance(&window, appearance, desktop_);
        const QColor before = caption->palette().color(QPalette::WindowText);
        EXPECT_LT(before.alphaF(), 1);

        desktop_.setAccessibility(true, true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(platform::isHighContrast(window.palette()));
        const QColor ink = platform::strongestInkOn(window.palette().color(QPalette::Window));
        EXPECT_EQ(caption->palette().color(QPalette::WindowText), ink);

        desktop_.setAccessibility(true, false);
        QCoreApplication::processEvents();
        EXPECT_FALSE(platform::isHighContrast(window.palette()));
        EXPECT_EQ(caption->palette().color(QPalette::WindowText), before);
    }
}

// The word in high contrast: black letters on the light window, white on the dark, on a
// halo of the window's own colour, over the fullest and the palest cloud of every skin.
TEST(HighContrastWord, IsBlackOrWhiteOnAHaloOfTheWindow)
{
    SphereRenderer renderer;
    WordRenderer words;
    const double side = BreathSphere::side + 2 * BreathSphereView::overhang;
    const QSizeF size(side, side);
    const double now = BreathSphere::clockEpoch + 7.9e8 + 0.37;
    for (const QColor &window : {QColor(0xef, 0xef, 0xef), QColor(0x2a, 0x2a, 0x2c)}) {
        const QColor ink = platform::strongestInkOn(window);
        for (const BreathSkin skin : BreathSkin::all())
            for (const double fill : {0.0, 1.0}) {
                const BreathSphere sphere{skin, now - 10, 4, fill > 0, QStringLiteral("Inhale")};
                const BreathSphere::Sample sample = sphere.sample(now);
                QImage scene(int(side) * 2, int(side) * 2, QImage::Format_RGB32);
                scene.setDevicePixelRatio(2);
                scene.fill(window);
                QImage alone(scene.size(), QImage::Format_ARGB32_Premultiplied);
                alone.setDevicePixelRatio(2);
                alone.fill(Qt::transparent);
                {
                    QPainter painter(&scene);
                    renderer.draw(painter, sample, BreathSphere::clockAt(now), size, skin);
                    words.draw(painter, sphere.word, sample.fill, size, skin, window, true);
                    QPainter wordOnly(&alone);
                    words.draw(wordOnly, sphere.word, sample.fill, size, skin, window, true);
                }
                // The solid letters are the ink itself; a pixel or two beyond them, the halo.
                int letters = 0;
                double ring = 0;
                int ringCount = 0;
                const auto solid = [&](int x, int y) {
                    return x >= 0 && y >= 0 && x < alone.width() && y < alone.height() &&
                           qAlpha(alone.pixel(x, y)) == 255 &&
                           QColor(alone.pixel(x, y)).rgb() == ink.rgb();
                };
                for (int y = 0; y < scene.height(); ++y)
                    for (int x = 0; x < scene.width(); ++x) {
                        if (solid(x, y)) {
                            ++letters;
                            EXPECT_EQ(QColor(scene.pixel(x, y)).rgb(), ink.rgb());
                            continue;
                        }
                        if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) ||
                            solid(x, y + 1))
                            continue; // the letters' antialiased edge
                        if (solid(x - 3, y) || solid(x + 3, y) || solid(x, y - 3) ||
                            solid(x, y + 3)) {
                            ring += luminance(QColor(scene.pixel(x, y)));
                            ++ringCount;
                        }
                    }
                ASSERT_GT(letters, 80);
                ASSERT_GT(ringCount, 0);
                const double around = ring / ringCount;
                EXPECT_GE(sphereword::contrast(luminance(ink), around), 7.0)
                    << skin.storedForm().toStdString() << " fill " << fill << " window "
                    << window.name().toStdString();
            }
    }
}

// Held at the end of an inhale the cloud does not change in size: what moves is only its
// particles' drift and twinkle, which less motion stops.
TEST_F(DesktopPreferencesInWindows, AStillCloudHoldsItsParticlesWhereTheyAre)
{
    for (const bool still : {false, true}) {
        QWidget window;
        window.resize(300, 300);
        auto *view = new BreathSphereView(queue_, &window);
        BreathSphere sphere{BreathSkin::teal, queue_.steadyNow() - 10, 4, true, QString()};
        sphere.still = still;
        view->setSphere(sphere);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage first = grabbedPicture(*view);
        queue_.advance(0.7);
        view->setSphere(sphere); // draw the next frame at the new moment
        const QImage later = grabbedPicture(*view);
        EXPECT_EQ(first == later, still);
    }
}

class BreathViewMotion : public BreathViewFixture {};

TEST_F(BreathViewMotion, TheCloudGoesStillAndMovesAgainAsTheDesktopAsks)
{
    model_->breath().setStep(BreathModel::Step::inhale);
    settle();
    const auto *sphere = view_->findChild<BreathSphereView *>();
    ASSERT_TRUE(sphere);
    EXPECT_FALSE(sphere->sphere().still);
    desktop_.setAccessibility(false, false);
    EXPECT_TRUE(sphere->sphere().still);
    desktop_.setAccessibility(true, false);
    EXPECT_FALSE(sphere->sphere().still);
}

class StillProse : public TestPlatform {
protected:
    void settleFrames()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(StillProse, TheAboutPagesProseStandsStillAndMovesByWheelKeysAndDrag)
{
    fakes::HttpsClient https;
    fakes::Browser browser;
    UpdateCenter updates(UpdateLookup::Endpoint{}, https, browser, desktop_);
    BreathModel model(shortcut_, modelServices());
    desktop_.setAccessibility(false, false);
    AboutPage page(model, updates);
    page.resize(420, 640);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto *prose = page.findChild<RisingLines *>();
    ASSERT_TRUE(prose);
    EXPECT_TRUE(prose->isStill());
    EXPECT_FALSE(prose->isAnimating()) << "a still column asks for no frames";
    auto *mark = page.findChild<BreathMark *>();
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->isStill());
    const QImage markBefore = mark->grab().toImage();
    const double period = prose->period();
    const auto shift = [&] { return prose->motion().shownOffset(queue_.steadyNow(), period); };
    EXPECT_EQ(shift(), 0);
    queue_.advance(5);
    EXPECT_EQ(shift(), 0) << "time moves it no more";
    EXPECT_EQ(mark->grab().toImage(), markBefore);

    // A notch of the wheel down moves it up, the up key back.
    QWheelEvent wheel(QPointF(10, 10), prose->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(prose, &wheel);
    EXPECT_DOUBLE_EQ(shift(), -20);
    QTest::keyClick(prose, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(shift(), 0);
    QTest::keyClick(prose, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(shift(), -(RisingLines::windowHeight - 20));
    QTest::keyClick(prose, Qt::Key_Home);
    EXPECT_EQ(shift(), 0);
    // Up from the top comes round to the end of the loop.
    QTest::keyClick(prose, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(shift(), 20 - period);

    // Dragged up and let go, it stays where it was let go.
    QTest::keyClick(prose, Qt::Key_Home);
    QTest::mousePress(prose, Qt::LeftButton, {}, QPoint(50, 100));
    QTest::mouseMove(prose, QPoint(50, 70));
    QTest::mouseRelease(prose, Qt::LeftButton, {}, QPoint(50, 70));
    EXPECT_DOUBLE_EQ(shift(), -30);
    queue_.advance(5);
    EXPECT_DOUBLE_EQ(shift(), -30);

    // Animations back on: it rises on from there.
    desktop_.setAccessibility(true, false);
    EXPECT_FALSE(prose->isStill());
    EXPECT_TRUE(prose->isAnimating());
    EXPECT_FALSE(mark->isStill());
    EXPECT_TRUE(mark->frameClock().isRunning());
    EXPECT_NEAR(shift(), -30, 1e-9);
    queue_.advance(1);
    EXPECT_NEAR(shift(), -30 - RisingLinesMotion::speed, 1e-9);
    // And the wheel leaves a rising column to the page.
    QCoreApplication::sendEvent(prose, &wheel);
    EXPECT_NEAR(shift(), -30 - RisingLinesMotion::speed, 1e-9);
}

// The filled Start/End button's label turns black or white, whichever reads better on the
// skin's fill, as soon as the desktop asks for high contrast, and back.
TEST_F(BreathViewMotion, TheStartButtonsLabelTakesTheStrongestInkOnItsFill)
{
    platform::setAppearance(view_.get(), platform::Appearance::light, desktop_);
    settle();
    auto *button = view_->findChild<QPushButton *>();
    ASSERT_TRUE(button);
    const auto label = [&] { return button->palette().color(QPalette::ButtonText); };
    EXPECT_EQ(label(), QColor(Qt::white));
    for (const BreathSkin skin : BreathSkin::all()) {
        model_->settings().setSkin(skin);
        desktop_.setAccessibility(true, true);
        settle();
        EXPECT_EQ(label(), platform::strongestInkOn(themeColours(skin, false).fill))
            << skin.storedForm().toStdString();
        desktop_.setAccessibility(true, false);
        settle();
        EXPECT_EQ(label(), QColor(Qt::white));
    }
}
