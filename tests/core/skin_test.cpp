#include "app/core/BreathSkin.h"
#include "support/BreathParts.h"
#include "support/PlatformFixture.h"

class SkinTest : public PlatformFixture {};

TEST_F(SkinTest, StoredFormsNamesAndOrder)
{
    const std::vector<std::tuple<BreathSkin::Value, const char *, const char *, const char *>>
        table = {
            {BreathSkin::teal, "teal", "青", "Teal"},
            {BreathSkin::violet, "violet", "紫", "Violet"},
            {BreathSkin::amber, "amber", "暖", "Amber"},
            {BreathSkin::moss, "moss", "苔", "Moss"},
            {BreathSkin::ink, "ink", "墨", "Ink"},
        };
    ASSERT_EQ(BreathSkin::all().size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const auto &[value, raw, zh, en] = table[i];
        EXPECT_EQ(BreathSkin::all()[i], value);
        const BreathSkin skin(value);
        EXPECT_EQ(skin.storedForm(), raw);
        EXPECT_EQ(skin.name(true), zh);
        EXPECT_EQ(skin.name(false), en);
        EXPECT_EQ(BreathSkin::fromStoredForm(raw), skin);
    }
    for (const char *bad : {"Violet", " violet", "violet ", "", "TEAL"})
        EXPECT_FALSE(BreathSkin::fromStoredForm(bad)) << bad;
}

TEST_F(SkinTest, StoredAndStore)
{
    EXPECT_EQ(BreathSkin::stored(preferences()), BreathSkin::teal);
    BreathSkin(BreathSkin::amber).store(preferences());
    EXPECT_EQ(BreathSkin::stored(preferences()), BreathSkin::amber);
    EXPECT_TRUE(settingsFileText().contains("nuvel.skin=amber"));
    BreathSkin(BreathSkin::teal).store(preferences());
    EXPECT_FALSE(settingsFileText().contains("nuvel.skin"));
    // "teal" written by other means still reads as teal.
    writeSettingsFile("[General]\nnuvel.skin=teal\n");
    reopenSettings();
    EXPECT_EQ(BreathSkin::stored(preferences()), BreathSkin::teal);
    // Choosing teal while teal is current writes nothing.
    BreathParts model(modelServices());
    model.settings().setSkin(BreathSkin::teal);
    EXPECT_TRUE(settingsFileText().contains("nuvel.skin=teal"));
}

TEST_F(SkinTest, ParticleColoursMixDeepTowardLight)
{
    const BreathSkin violet(BreathSkin::violet);
    EXPECT_EQ(violet.deep().mixed(violet.light(), 1.0), violet.light());
    EXPECT_EQ(violet.deep().mixed(violet.light(), 0.0), violet.deep());
    const Rgb half = violet.deep().mixed(violet.light(), 0.5);
    EXPECT_NEAR(half.r, 0.685, 1e-9);
    EXPECT_NEAR(half.g, 0.47, 1e-9);
    EXPECT_NEAR(half.b, 0.93, 1e-9);
    const Rgb accent = BreathSkin(BreathSkin::teal).accent();
    EXPECT_EQ(accent, (Rgb{0.16, 0.62, 0.66}));
}
