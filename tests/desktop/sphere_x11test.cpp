// The sphere on a real X server: its frames go straight into the window, past Qt's
// painting, and a frame allocates nothing.
#include "app/sphere/BreathSphereView.h"
#include "platform/x11/X11WindowPixels.h"
#include "support/ImageDifference.h"
#include "support/PaintCounter.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <pthread.h>
#include <signal.h>

// Every heap allocation of the process passes here, from Qt, the C++ library and the X
// library alike. Address sanitizer builds keep their own allocator, and skip the count.
#if defined(__SANITIZE_ADDRESS__)
#define NUVEL_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUVEL_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef NUVEL_COUNTS_ALLOCATIONS
#define NUVEL_COUNTS_ALLOCATIONS 1
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
pthread_t countedThread;

} // namespace

#if NUVEL_COUNTS_ALLOCATIONS
namespace {

void noteAllocation()
{
    if (counting.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), countedThread))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);

void *malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
void *calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
void *realloc(void *pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc(pointer, size);
}
}
#endif

namespace {

using Sample = BreathSphere::Sample;

class SphereX11Test : public TestPlatform {
protected:
    // A plain window with a sphere in it, shown.
    void showSphere(const QColor &background, const BreathSphere &shown)
    {
        window_ = std::make_unique<QWidget>();
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, background);
        window_->setPalette(palette);
        window_->resize(300, 300);
        sphere_ = new BreathSphereView(queue_, window_.get(), &platform::x11::makeWindowPixels);
        sphere_->move(20, 30);
        sphere_->setSphere(shown);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Runs the loop until `frames` more frames went straight to the window.
    bool runFrames(int frames)
    {
        const int until = sphere_->directFrames() + frames;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (sphere_->directFrames() < until) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // The view's pixels as the X server holds them, against the picture it paints.
    ImageDifference screenAgainstPainted()
    {
        const QImage shown = window_->screen()
                                 ->grabWindow(window_->winId(), sphere_->x(), sphere_->y(),
                                              sphere_->width(), sphere_->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        QImage painted(sphere_->size(), QImage::Format_RGB32);
        sphere_->render(&painted);
        return compareImages(shown, painted);
    }

    std::unique_ptr<QWidget> window_;
    BreathSphereView *sphere_ = nullptr;
};

// Frames go to the window without Qt painting them, and the window shows exactly what a
// paint would draw: over the light and the dark window, after the cloud shrank (when
// every pixel the larger frames drew must have been drawn again) and after the window was
// hidden and shown. A neighbour under the view's margin hands the frames back to Qt.
TEST_F(SphereX11Test, FramesGoStraightToTheWindowAndShowThePaintedPicture)
{
    for (const QColor &background : {QColor(0xef, 0xef, 0xef), QColor(0x1e, 0x20, 0x24)}) {
        SCOPED_TRACE(background.name().toStdString());
        // An exhale that has just begun: the cloud at its largest.
        showSphere(background,
                   {BreathSkin::amber, queue_.now(), 6, false, QStringLiteral("Exhale")});
        PaintCounter paints(sphere_);
        ASSERT_TRUE(runFrames(10));
        // At most the window's own first paints (shown, then made active).
        EXPECT_LE(paints.count, 2);
        EXPECT_EQ(screenAgainstPainted().largest, 0);

        // The exhale's end: the cloud at its smallest.
        queue_.advance(6);
        ASSERT_TRUE(runFrames(10));
        EXPECT_LE(paints.count, 2);
        EXPECT_EQ(screenAgainstPainted().largest, 0);

        // Hidden, the view lets its pixels go; shown again, it draws them all anew.
        window_->hide();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_TRUE(runFrames(5));
        EXPECT_EQ(screenAgainstPainted().largest, 0);

        auto *neighbour = new QWidget(window_.get());
        neighbour->setGeometry(sphere_->x() + sphere_->width() - 4, sphere_->y() + 100, 40, 20);
        neighbour->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count >= 3; }, 5000));
        const int direct = sphere_->directFrames();
        paints.count = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count >= 3; }, 5000));
        EXPECT_EQ(sphere_->directFrames(), direct);
    }
}

// A frame puts only what may have changed since the last one: the particles' boxes, and
// the glow and the word while the fill moves. Frame after frame of a moving cloud (an
// inhale, its end, and a still fill with drifting particles), the window still shows
// exactly what a paint would draw.
TEST_F(SphereX11Test, AMovingCloudShowsThePaintedPictureFrameAfterFrame)
{
    showSphere(QColor(0xef, 0xef, 0xef),
               {BreathSkin::amber, queue_.now(), 4, true, QStringLiteral("Inhale")});
    ASSERT_TRUE(runFrames(3));
    // Mid-inhale, its last half second (the particles pulled to full) and past its end,
    // where only the drift moves.
    for (const double until : {2.0, 3.9, 5.5}) {
        SCOPED_TRACE(until);
        while (queue_.steadyNow() - sphere_->sphere().started < until) {
            queue_.advance(1.0 / 60);
            ASSERT_TRUE(runFrames(1));
        }
        EXPECT_EQ(screenAgainstPainted().largest, 0);
    }
}

// A hold stands the fill still while its count goes down once a second: each new second
// reaches the screen.
TEST_F(SphereX11Test, ACountedHoldShowsEachSecondOnTheScreen)
{
    showSphere(QColor(0xef, 0xef, 0xef),
               {BreathSphere{BreathSkin::teal, queue_.now() - 4, 4, true, QStringLiteral("Hold")}});
    sphere_->setCountdown(queue_.steadyNow() + 9);
    ASSERT_TRUE(runFrames(3));
    for (const QString &second : {QStringLiteral("8"), QStringLiteral("7")}) {
        SCOPED_TRACE(second.toStdString());
        while (sphere_->countdownText() != second) {
            queue_.advance(1.0 / 60);
            ASSERT_TRUE(runFrames(1));
        }
        ASSERT_TRUE(runFrames(1));
        EXPECT_EQ(screenAgainstPainted().largest, 0);
    }
}

// The view's images are shared with the X server, which is not asked when it has copied
// one: while the server reads nothing (stopped here), at most the two images go out, and
// then frames wait. Once it reads again, frames go on and show the right picture.
TEST_F(SphereX11Test, FramesWaitWhileTheServerIsBehind)
{
    const pid_t server = pid_t(qEnvironmentVariableIntValue("NUVEL_X_SERVER_PID"));
    if (server <= 0)
        GTEST_SKIP() << "the X server's process is not known";
    showSphere(QColor(0x1e, 0x20, 0x24),
               {BreathSkin::violet, queue_.now() - 1, 4, true, QStringLiteral("Inhale")});
    ASSERT_TRUE(runFrames(5));
    const int before = sphere_->directFrames();
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    // The server goes on again whatever the checks find.
    const auto resume = qScopeGuard([&] { kill(server, SIGCONT); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        queue_.advance(0.016);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_LE(sphere_->directFrames() - before, 2);
    kill(server, SIGCONT);
    ASSERT_TRUE(runFrames(10));
    EXPECT_EQ(screenAgainstPainted().largest, 0);
}

// Once the word is drawn, a frame allocates nothing: the loop's turn, the particles,
// the glow, the word and the request to the X server. The count allows a stray
// allocation of the loop's own, not one a frame.
TEST_F(SphereX11Test, AFrameAllocatesNothing)
{
    if (!NUVEL_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "the address sanitizer keeps its own allocator";
    showSphere(QColor(0xef, 0xef, 0xef),
               {BreathSkin::teal, queue_.now() - 1, 4, true, QStringLiteral("Inhale")});
    ASSERT_TRUE(runFrames(5));
    for (const double step : {0.0, 0.02}) {
        SCOPED_TRACE(step);
        countedThread = pthread_self();
        allocations = 0;
        counting = true;
        const int frames = 60;
        bool ran = true;
        for (int frame = 0; frame < frames && ran; ++frame) {
            // A moving cloud as well as one standing still.
            if (step > 0)
                queue_.advance(step);
            ran = runFrames(1);
        }
        counting = false;
        ASSERT_TRUE(ran);
        EXPECT_LT(allocations.load(), frames / 4);
    }
}

// A long hold's count under the word: its text and picture are made when the second
// changes, not per frame.
TEST_F(SphereX11Test, AFrameOfACountedHoldAllocatesNothing)
{
    if (!NUVEL_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "the address sanitizer keeps its own allocator";
    showSphere(QColor(0xef, 0xef, 0xef),
               {BreathSphere{BreathSkin::teal, queue_.now() - 4, 4, true, QStringLiteral("Hold")}});
    sphere_->setCountdown(queue_.steadyNow() + 12);
    ASSERT_TRUE(runFrames(5));
    countedThread = pthread_self();
    allocations = 0;
    counting = true;
    const int frames = 60;
    bool ran = true;
    // 0.6 s: the count changes at most once.
    for (int frame = 0; frame < frames && ran; ++frame) {
        queue_.advance(0.01);
        ran = runFrames(1);
    }
    counting = false;
    ASSERT_TRUE(ran);
    EXPECT_EQ(sphere_->countdownText(), "12");
    EXPECT_LT(allocations.load(), frames / 4);
}

} // namespace
