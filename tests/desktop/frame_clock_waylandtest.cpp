// The frame clock on a real Wayland compositor: the compositor's frame callbacks pace the
// ticks of every view in a window, and each tick repaints only what it marked.
#include "support/Weston.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(FrameClockOnWayland, EachFrameOfTheCompositorTicksEveryViewOnceAndPaintsOnlyWhatItMarked)
{
    Weston weston;
    ASSERT_TRUE(weston.start()) << "weston did not start";
    QProcess probe;
    probe.setProcessEnvironment(weston.client(QProcessEnvironment::systemEnvironment()));
    probe.start(QStringLiteral(NUVEL_TEST_PROGRAMS_DIR "/frame_probe"), {});
    ASSERT_TRUE(probe.waitForFinished(20000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    const auto match =
        QRegularExpression(R"(ticks=(\d+),(\d+) paints=(\d+),(\d+) whole=(\d+))").match(out);
    ASSERT_TRUE(match.hasMatch()) << out.toStdString()
                                  << probe.readAllStandardError().toStdString();
    const auto number = [&](int i) { return match.captured(i).toInt(); };

    // Both views tick: the window's one update request serves them both.
    EXPECT_GE(number(1), 30);
    EXPECT_GE(number(2), 30);
    // A tick is drawn in its own frame: no tick passes unpainted, as happens when the
    // next frame is asked for before this one was handed over.
    for (int view : {0, 1})
        EXPECT_GE(number(3 + view) + 1, number(1 + view)) << "view " << view;
    // Only the first exposure paints whole views; the frames paint their squares.
    EXPECT_LE(number(5), 2);
}
