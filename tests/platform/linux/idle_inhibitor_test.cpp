// The Linux idle inhibitor against a slow desktop portal (the stand-in, stopped while it
// should answer): an inhibition that comes after the breath ended, or after the inhibitor
// stopped waiting for it, is ended at once, so none outlasts its breath.
#include "platform/linux/LinuxIdleInhibitor.h"
#include "support/Eventually.h"
#include "support/QtPrinters.h"
#include "support/StandInPortal.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The portal's record of its inhibitions, each with its request path.
QStringList inhibitions(StandInPortal &portal)
{
    QStringList found;
    for (const QString &call : portal.calls())
        if (call.startsWith("Inhibit") || call.startsWith("CloseRequest"))
            found << call;
    return found;
}

} // namespace

TEST(IdleInhibitorTest, AnInhibitionGrantedLateIsEndedAtOnce)
{
    struct Case {
        const char *what;
        // How long the portal keeps quiet, and whether the breath ends meanwhile.
        int quietMs;
        bool releasedMeanwhile;
    };
    for (const Case &c : {Case{"released while the portal answers", 300, true},
                          Case{"answered after the wait was given up", 7000, false}}) {
        SCOPED_TRACE(c.what);
        StandInPortal portal;
        ASSERT_TRUE(portal.start());
        platform::LinuxIdleInhibitor inhibitor(QStringLiteral("org.nuvel.Nuvel"));
        portal.pause();
        inhibitor.inhibit(QStringLiteral("Breathing"));
        // No screen saver service on this bus: the portal is asked next.
        QTest::qWait(c.quietMs);
        if (c.releasedMeanwhile)
            inhibitor.release();
        portal.resume();
        ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitions(portal).size() >= 2; }, 5000))
            << inhibitions(portal).join('\n').toStdString();
        const QStringList found = inhibitions(portal);
        ASSERT_EQ(found.size(), 2);
        const QString request = found[0].section(u' ', -1);
        EXPECT_EQ(found[0], "Inhibit 8 Breathing " + request);
        EXPECT_EQ(found[1], "CloseRequest " + request);
    }
}

TEST(IdleInhibitorTest, AGrantedInhibitionEndsWithItsReleaseOrTheInhibitor)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.start());
    {
        platform::LinuxIdleInhibitor inhibitor(QStringLiteral("org.nuvel.Nuvel"));
        inhibitor.inhibit(QStringLiteral("Breathing"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitions(portal).size() == 1; }, 5000));
        // Asked again while held: nothing more.
        inhibitor.inhibit(QStringLiteral("Breathing"));
        QTest::qWait(100);
        inhibitor.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitions(portal).size() == 2; }, 5000));
        inhibitor.release();
        inhibitor.inhibit(QStringLiteral("正在呼吸"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitions(portal).size() == 3; }, 5000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitions(portal).size() == 4; }, 5000));
    const QStringList found = inhibitions(portal);
    EXPECT_TRUE(found[0].startsWith("Inhibit 8 Breathing "));
    EXPECT_EQ(found[1], "CloseRequest " + found[0].section(u' ', -1));
    EXPECT_TRUE(found[2].startsWith("Inhibit 8 正在呼吸 "));
    EXPECT_EQ(found[3], "CloseRequest " + found[2].section(u' ', -1));
}
