// Where no screen saver service answers, the real nuvel program keeps the screen awake
// through the desktop portal's Inhibit (the stand-in portal on the test's own bus): one
// inhibition for idle per breath, its request closed when the breath ends or the program
// quits, and dropped by the portal when the program dies.
#include "support/NuvelProcess.h"
#include "support/QtPrinters.h"
#include "support/SignalProcess.h"
#include "support/StandInPortal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace apptest;

class IdlePortalTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(portal_.start());
    }
    QString configHome() const { return home_.filePath("config"); }

    // The portal's record of its inhibitions, each request path as REQUEST.
    QStringList inhibitions()
    {
        QStringList found;
        for (const QString &call : portal_.calls()) {
            if (call.startsWith("Inhibit") || call.startsWith("CloseRequest") ||
                call.startsWith("Dropped")) {
                QStringList words = call.split(u' ');
                words.last() = "REQUEST";
                found << words.join(u' ');
            }
        }
        return found;
    }
    bool recorded(int count)
    {
        return eventually([&] { return inhibitions().size() >= count; });
    }

    QTemporaryDir home_;
    StandInPortal portal_;
};

} // namespace

TEST_F(IdlePortalTest, EachBreathHoldsOneInhibitionUntilItEndsOrTheProgramGoes)
{
    {
        Nuvel nuvel(configHome(), {"--breathe"});
        ASSERT_TRUE(recorded(1)) << portal_.calls().join('\n').toStdString();
        run("xdotool", {"key", "Escape"});
        ASSERT_TRUE(recorded(2));
        run(NUVEL_BINARY, {"--breathe"});
        ASSERT_TRUE(recorded(3));
        // Quit in the middle of a breath.
        signalProcess(nuvel.process(), SIGTERM);
        ASSERT_TRUE(nuvel.process().waitForFinished(10000));
        ASSERT_TRUE(recorded(4));
    }
    {
        Nuvel nuvel(configHome(), {"--breathe"}, "zh_CN.UTF-8");
        ASSERT_TRUE(recorded(5));
        nuvel.process().kill();
        ASSERT_TRUE(nuvel.process().waitForFinished(10000));
        ASSERT_TRUE(recorded(6));
    }
    const QStringList calls = portal_.calls();
    EXPECT_EQ(inhibitions(), QStringList({"Inhibit 8 Breathing REQUEST", "CloseRequest REQUEST",
                                          "Inhibit 8 Breathing REQUEST", "CloseRequest REQUEST",
                                          "Inhibit 8 正在呼吸 REQUEST", "Dropped REQUEST"}))
        << calls.join('\n').toStdString();
    // Each closed or dropped request is the one its breath was given.
    QStringList requests;
    for (const QString &call : calls)
        if (call.startsWith("Inhibit") || call.startsWith("CloseRequest") ||
            call.startsWith("Dropped"))
            requests << call.section(u' ', -1);
    ASSERT_EQ(requests.size(), 6);
    for (int breath = 0; breath < 3; ++breath)
        EXPECT_EQ(requests[2 * breath], requests[2 * breath + 1]);
}
