// The keyboard focus shows on every kind of control (the filled button, a plain button, a
// switch, a pop-up, a spin box, a skin swatch) as a ring that reads at 3:1 against what
// lies under it, in both themes and every skin; the skin picker's focus ring is not its
// selection ring.
#include "app/look/ThemeColours.h"
#include "app/model/BreathModel.h"
#include "app/panel/BreathView.h"
#include "app/settings/HotKeyRecorder.h"
#include "app/settings/RhythmRows.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/settings/SkinPicker.h"
#include "app/settings/ToggleSwitch.h"
#include "app/update/UpdateCenter.h"
#include "platform/Appearance.h"
#include "support/ModelFixture.h"
#include "support/WindowPictures.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A focus ring reads against what was there before it at this contrast.
constexpr double ringContrast = 3;

// The control's area with room for a ring just outside it, in device pixels.
QRect around(QWidget &window, QWidget *control)
{
    const QRect points(control->mapTo(&window, QPoint(0, 0)), control->size());
    const QRect grown = points.adjusted(-4, -4, 4, 4);
    return QRect(grown.topLeft() * 2, grown.size() * 2);
}

// How many pixels the focus changed to a colour that reads against the unfocused one.
int ringPixels(const QImage &before, const QImage &after, const QRect &area)
{
    int count = 0;
    const QRect inside = area.intersected(after.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += contrastRatio(QColor(before.pixel(x, y)), QColor(after.pixel(x, y))) >=
                     ringContrast;
    return count;
}

// Focuses `control` from the keyboard, as Tab or a mnemonic would, and expects a ring around it: at
// least its outline's length in reading pixels (the ring is 2 points, 4 pixels, wide).
void expectRing(QWidget &window, QWidget *control, const std::string &where)
{
    control->clearFocus();
    settle();
    const QImage before = pictureAtTwice(window);
    control->setFocus(Qt::ShortcutFocusReason);
    settle();
    ASSERT_TRUE(control->hasFocus()) << where;
    const QImage after = pictureAtTwice(window);
    const int outline = 2 * 2 * (control->width() + control->height());
    EXPECT_GE(ringPixels(before, after, around(window, control)), outline)
        << where << ": " << control->metaObject()->className() << " "
        << control->accessibleName().toStdString();
    control->clearFocus();
    settle();
}

std::string named(BreathSkin skin, bool dark)
{
    return skin.storedForm().toStdString() + (dark ? ", dark" : ", light");
}

} // namespace

class FocusRingTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        model_->settings().setRhythm(BreathRhythm::custom);
    }
    void TearDown() override
    {
        model_.reset();
        ModelFixture::TearDown();
    }

    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
};

TEST_F(FocusRingTest, EveryKindOfControlShowsAReadableRing)
{
    for (const bool dark : {false, true})
        for (const BreathSkin skin : BreathSkin::all()) {
            setLook(skin, dark);
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *view = new SettingsView(*model_, updates_, keyMonitors_, &window);
            layout->addWidget(view);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            SettingsForm *form = view->form();
            const std::string where = named(skin, dark);
            expectRing(window, form->languagePicker(), where);
            expectRing(window, form->recorder()->button(), where);
            expectRing(window, form->soundSwitch(), where);
            expectRing(window, form->skinPicker()->swatch(BreathSkin::amber), where);
            expectRing(window, form->rhythmRows()->findChild<QDoubleSpinBox *>(), where);

            BreathView panel(*model_);
            panel.setFixedSize(320, 360);
            panel.setAutoFillBackground(true);
            platform::setAppearance(
                &panel, dark ? platform::Appearance::dark : platform::Appearance::light, desktop_);
            panel.show();
            panel.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
            expectRing(panel, panel.findChild<QPushButton *>(), where + ", panel");
        }
}

// The chosen swatch wears its ring in the text colour; a focused one, a ring in another
// colour, the focus colour.
TEST_F(FocusRingTest, TheSkinPickersFocusRingIsNotItsSelectionRing)
{
    for (const bool dark : {false, true}) {
        setLook(BreathSkin::ink, dark);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *view = new SettingsView(*model_, updates_, keyMonitors_, &window);
        layout->addWidget(view);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QAbstractButton *chosen = view->form()->skinPicker()->swatch(BreathSkin::ink);
        chosen->setFocus(Qt::ShortcutFocusReason);
        settle();
        const QImage image = pictureAtTwice(window);
        const QRect area = around(window, chosen);
        const QColor selection = window.palette().color(QPalette::WindowText);
        const QColor focus = themeColours(BreathSkin::ink, dark).accent;
        int selectionPixels = 0;
        int focusPixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = image.pixel(x, y) | 0xff000000u;
                selectionPixels += pixel == (selection.rgb() | 0xff000000u);
                focusPixels += pixel == (focus.rgb() | 0xff000000u);
            }
        EXPECT_GT(selectionPixels, 20) << dark;
        EXPECT_GT(focusPixels, 40) << dark;
        EXPECT_GE(contrastRatio(selection, focus), 1.5) << dark;
    }
}
