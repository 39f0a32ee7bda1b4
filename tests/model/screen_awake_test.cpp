// The program keeps the screen awake for exactly as long as a breath runs, on the fake
// clock: its whole length, a halt, a restart, a quit in its middle.
#include "app/NuvelApp.h"
#include "app/model/BreathModel.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <memory>

class ScreenAwakeTest : public TestPlatform {
protected:
    // One turn of the main loop after the clock moved.
    void advance(double seconds)
    {
        queue_.advance(seconds);
        QCoreApplication::processEvents();
    }
    std::vector<QString> calls(std::initializer_list<const char *> expected)
    {
        std::vector<QString> result;
        for (const char *call : expected)
            result.push_back(QString::fromUtf8(call));
        return result;
    }
};

TEST_F(ScreenAwakeTest, ABreathKeepsTheScreenAwakeFromItsFirstPhaseUntilItEnds)
{
    NuvelApp app(services(), UpdateLookup::Endpoint{});
    advance(0);
    EXPECT_TRUE(idleInhibitor_.calls.empty());

    app.breathe();
    advance(0);
    EXPECT_EQ(idleInhibitor_.calls, calls({"inhibit Breathing"}));
    // Every phase change of the minute leaves the one inhibition alone.
    advance(59);
    EXPECT_EQ(idleInhibitor_.heldFor, "Breathing");
    EXPECT_EQ(idleInhibitor_.calls.size(), 1u);
    advance(2.2);
    EXPECT_FALSE(app.model().breath().running());
    EXPECT_EQ(idleInhibitor_.calls, calls({"inhibit Breathing", "release"}));

    // The shortcut during a breath brings it forward; a restart goes on from it; a halt
    // ends it.
    app.breathe();
    advance(10);
    app.breathe();
    app.model().breath().start();
    advance(10);
    EXPECT_EQ(idleInhibitor_.heldFor, "Breathing");
    pressStartEnd(app.model().breath());
    advance(0);
    EXPECT_EQ(idleInhibitor_.calls,
              calls({"inhibit Breathing", "release", "inhibit Breathing", "release"}));
    EXPECT_FALSE(idleInhibitor_.heldFor);
}

TEST_F(ScreenAwakeTest, TheReasonIsInTheModelsLanguage)
{
    NuvelApp app(services(), UpdateLookup::Endpoint{});
    app.model().settings().setLanguageChoice(LanguageChoice::zh);
    app.breathe();
    advance(0);
    EXPECT_EQ(idleInhibitor_.heldFor, "正在呼吸");
}

TEST_F(ScreenAwakeTest, QuittingDuringABreathLetsTheScreenSleep)
{
    auto app = std::make_unique<NuvelApp>(services(), UpdateLookup::Endpoint{});
    app->breathe();
    advance(20);
    ASSERT_TRUE(idleInhibitor_.heldFor);
    app.reset();
    EXPECT_EQ(idleInhibitor_.calls, calls({"inhibit Breathing", "release"}));
}
