// Every window in the dark theme, drawn as the user sees it, pop-up lists included: no
// light patch anywhere but in the cloud, and the panel's check box still shows.
#include "app/model/BreathModel.h"
#include "app/panel/BreathPanelController.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/settings/ToggleSwitch.h"
#include "app/sphere/BreathMark.h"
#include "app/sphere/BreathSphereView.h"
#include "app/sphere/PhaseWord.h"
#include "app/tray/MenuView.h"
#include "app/tray/MenuWindow.h"
#include "app/update/UpdateCenter.h"
#include "platform/Appearance.h"
#include "support/ModelFixture.h"
#include "support/WindowPictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// A block of this many pixels square that is all light is a light area; text strokes,
// focus rings and outlines are narrower.
constexpr int patch = 5;
// Relative luminance from which a pixel counts as light (window backgrounds of the light
// theme are above 0.8, the dark theme's text about 0.83).
constexpr double lightFrom = 0.5;

// Rectangles of the picture to leave out: the cloud and the brand mark are drawn in the
// skin's light colours, and a switch's knob is white in both themes, as desktop switches
// are.
QList<QRect> exemptAreas(QWidget &window)
{
    QList<QRect> areas;
    const auto add = [&](QWidget *widget) {
        if (widget->isVisible())
            areas << QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    for (auto *sphere : window.findChildren<BreathSphereView *>())
        add(sphere);
    for (auto *mark : window.findChildren<BreathMark *>())
        add(mark);
    for (auto *knob : window.findChildren<ToggleSwitch *>())
        add(knob);
    return areas;
}

// The top-left corner of the first all-light patch found, if any.
std::optional<QPoint> lightPatch(const QImage &image, const QList<QRect> &exempt = {})
{
    const int width = image.width();
    std::vector<char> light(size_t(width) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x)
            light[size_t(y) * size_t(width) + size_t(x)] =
                sphereword::luminance(QColor(image.pixel(x, y))) >= lightFrom;
    const double ratio = image.devicePixelRatio();
    for (int y = 0; y + patch <= image.height(); ++y)
        for (int x = 0; x + patch <= width; ++x) {
            bool all = true;
            for (int j = 0; j < patch && all; ++j)
                for (int i = 0; i < patch && all; ++i)
                    all = light[size_t(y + j) * size_t(width) + size_t(x + i)];
            if (!all)
                continue;
            const QRect block(QPoint(int(x / ratio), int(y / ratio)), QSize(patch, patch));
            const bool exempted = std::any_of(exempt.begin(), exempt.end(),
                                              [&](const QRect &r) { return r.intersects(block); });
            if (!exempted)
                return QPoint(x, y);
        }
    return std::nullopt;
}

std::string where(const std::optional<QPoint> &point)
{
    return point
               ? QStringLiteral("light area at %1,%2").arg(point->x()).arg(point->y()).toStdString()
               : std::string("none");
}

} // namespace

class DarkThemeTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        model_->settings().setTheme(ThemeChoice::dark);
    }
    void TearDown() override
    {
        model_.reset();
        ModelFixture::TearDown();
    }

    // Opens the combo box's list, checks it, and closes it again.
    void expectDarkPopup(QComboBox *combo, const char *name)
    {
        combo->showPopup();
        settle();
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup) << name;
        EXPECT_TRUE(platform::isDark(popup)) << name;
        const auto found = lightPatch(grabbedPicture(*popup));
        EXPECT_FALSE(found) << name << " list: " << where(found);
        combo->hidePopup();
        settle();
    }
};

TEST_F(DarkThemeTest, MenuWindowHasNoLightArea)
{
    fakes::HttpsClient https;
    fakes::Browser browser;
    UpdateCenter updates(UpdateLookup::Endpoint{}, https, browser, desktop_);
    auto *content = new MenuView(*model_, updates, [](const QString &) {});
    MenuWindow window(content, false, QStringLiteral("Nuvel"), queue_);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    EXPECT_TRUE(platform::isDark(&window));
    const auto found = lightPatch(grabbedPicture(window), exemptAreas(window));
    EXPECT_FALSE(found) << where(found);
}

TEST_F(DarkThemeTest, SettingsWindowBothTabsAndTheirListsHaveNoLightArea)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    fakes::HttpsClient https;
    fakes::Browser browser;
    UpdateCenter updates(UpdateLookup::Endpoint{}, https, browser, desktop_);
    auto *view = new SettingsView(*model_, updates, keyMonitors_, &window);
    layout->addWidget(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    EXPECT_TRUE(platform::isDark(&window));

    auto found = lightPatch(grabbedPicture(window), exemptAreas(window));
    EXPECT_FALSE(found) << "settings tab: " << where(found);
    expectDarkPopup(view->form()->languagePicker(), "language");
    expectDarkPopup(view->form()->themePicker(), "theme");

    view->setTab(SettingsView::SettingsTab::about);
    settle();
    found = lightPatch(grabbedPicture(window), exemptAreas(window));
    EXPECT_FALSE(found) << "about tab: " << where(found);
}

TEST_F(DarkThemeTest, PanelIdleAndRunningHasNoLightAreaAndAVisibleCheckBox)
{
    BreathPanelController panels(*model_, keyMonitors_);
    model_->breath().setStage(&panels);
    panels.present();
    QWidget *panel = panels.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_TRUE(platform::isDark(panel));

    using Step = BreathModel::Step;
    for (const Step step : {Step::idle, Step::inhale, Step::exhale, Step::done}) {
        model_->breath().setPhaseBegan(queue_.now() - 1);
        model_->breath().setPhaseDuration(step == Step::inhale ? 4 : 6);
        model_->breath().setStep(step);
        settle();
        const QImage shot = grabbedPicture(*panel);
        const auto found = lightPatch(shot, exemptAreas(*panel));
        EXPECT_FALSE(found) << int(step) << ": " << where(found);

        // The Sound box stands apart from the window: its face is lighter and its edge
        // darker, as in the light theme.
        auto *sound = panel->findChild<QCheckBox *>();
        ASSERT_TRUE(sound);
        QStyleOptionButton option;
        option.initFrom(sound);
        const QRect box = sound->style()
                              ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, sound)
                              .translated(sound->mapTo(panel, QPoint(0, 0)));
        const double window = sphereword::luminance(panel->palette().color(QPalette::Window));
        const double face = sphereword::luminance(QColor(shot.pixel(box.center())));
        double edge = 1;
        for (int x = box.left(); x <= box.right(); ++x)
            edge = std::min(edge, sphereword::luminance(QColor(shot.pixel(x, box.top()))));
        EXPECT_GE(sphereword::contrast(face, window), 1.25) << "face of the Sound box";
        EXPECT_GE(sphereword::contrast(face, edge), 1.6) << "edge of the Sound box";
    }
}
