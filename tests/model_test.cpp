#include "app/BreathModel.h"
#include "support/TestPlatform.h"

class ModelTest : public TestPlatform {};

TEST_F(ModelTest, EmptyStoreGivesTheDefaults)
{
    BreathModel model;
    EXPECT_EQ(model.theme(), ThemeChoice::system);
    EXPECT_EQ(model.skin(), BreathSkin::teal);
    EXPECT_EQ(model.languageChoice(), LanguageChoice::system);
    EXPECT_EQ(model.step(), BreathModel::Step::idle);
    EXPECT_EQ(model.phaseDuration(), 4.0);
    EXPECT_EQ(model.phaseBegan(), queue_->now());
    EXPECT_FALSE(model.soundOn());
    EXPECT_FALSE(model.launchAtLoginOn());
    EXPECT_FALSE(model.launchAtLoginMessage());
    EXPECT_EQ(model.hotKeyCode(), 16);
    EXPECT_EQ(model.hotKeyModifiers(), 256u);
    EXPECT_FALSE(model.hotKeyRejection());
    EXPECT_FALSE(model.running());
    EXPECT_FALSE(model.task());
}
