// Every text of the panel, the tray item's window and the settings window reads against
// what is drawn behind it, measured on the rendered pixels: at least 4.5:1 in both
// themes and every skin (the phase word's 3:1 is measured in sphere_test).
#include "app/look/ThemeColours.h"
#include "app/model/BreathModel.h"
#include "app/panel/BreathView.h"
#include "app/settings/SettingsView.h"
#include "app/tray/MenuView.h"
#include "app/tray/MenuWindow.h"
#include "app/update/UpdateCenter.h"
#include "platform/Appearance.h"
#include "support/ModelFixture.h"
#include "support/WindowPictures.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <map>

namespace {

constexpr double textContrast = 4.5;

// The contrast of a text with what lies behind it, in the area `points` of the picture:
// the commonest colour there is the background, the colour farthest from it the text.
double measured(const QImage &image, const QRect &points)
{
    const QRect area = QRect(points.topLeft() * 2, points.size() * 2).intersected(image.rect());
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.empty())
        return 0;
    const QColor background(
        std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
            return a.second < b.second;
        })->first);
    double best = 1;
    for (const auto &[pixel, count] : counts)
        best = std::max(best, contrastRatio(QColor(pixel), background));
    return best;
}

// Where each visible text of `window` lies, by a name for the failure message: labels,
// buttons (inside their rounded corners) and the check box's text beside its box.
std::vector<std::pair<QString, QRect>> textAreas(QWidget &window)
{
    std::vector<std::pair<QString, QRect>> areas;
    const auto place = [&](QWidget *widget, QRect rect) {
        areas.emplace_back(widget->metaObject()->className() + QStringLiteral(" \"") +
                               widget->property("text").toString() + QLatin1Char('"'),
                           rect.translated(widget->mapTo(&window, QPoint(0, 0))));
    };
    for (QLabel *label : window.findChildren<QLabel *>())
        if (label->isVisibleTo(&window) && !label->text().isEmpty())
            place(label, label->contentsRect());
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty())
            continue;
        if (auto *box = qobject_cast<QCheckBox *>(button)) {
            QStyleOptionButton option;
            option.initFrom(box);
            place(box, box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box));
        } else {
            place(button, button->rect().adjusted(8, 3, -8, -3));
        }
    }
    return areas;
}

void expectTextsRead(QWidget &window, const std::string &where)
{
    const QImage image = pictureAtTwice(window);
    const auto areas = textAreas(window);
    ASSERT_FALSE(areas.empty()) << where;
    for (const auto &[name, rect] : areas)
        EXPECT_GE(measured(image, rect), textContrast) << where << ": " << name.toStdString();
}

std::string named(BreathSkin skin, bool dark)
{
    return skin.storedForm().toStdString() + (dark ? ", dark" : ", light");
}

} // namespace

class TextContrastTest : public ModelFixture {
protected:
    void SetUp() override
    {
        // The shortcut hints show only while the desktop holds the shortcut.
        shortcut_.use(16, BreathHotKey::command, true);
        ModelFixture::SetUp();
    }
    void TearDown() override
    {
        model_.reset();
        shortcut_.unregisterAll();
        ModelFixture::TearDown();
    }

    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
};

TEST_F(TextContrastTest, PanelTextsReadBeforeDuringAndAfterABreath)
{
    using Step = BreathModel::Step;
    for (const bool dark : {false, true})
        for (const BreathSkin skin : BreathSkin::all()) {
            setLook(skin, dark);
            BreathView view(*model_);
            view.setFixedSize(320, 360);
            view.setAutoFillBackground(true);
            platform::setAppearance(
                &view, dark ? platform::Appearance::dark : platform::Appearance::light, desktop_);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            for (const Step step : {Step::idle, Step::inhale, Step::done}) {
                model_->breath().setPhaseBegan(queue_.now() - 1);
                model_->breath().setPhaseDuration(4);
                model_->breath().setStep(step);
                settle();
                expectTextsRead(view, named(skin, dark) + ", step " + std::to_string(int(step)));
            }
        }
}

TEST_F(TextContrastTest, TrayWindowTextsRead)
{
    for (const bool dark : {false, true})
        for (const BreathSkin skin : BreathSkin::all()) {
            setLook(skin, dark);
            updates_.setState(UpdateState::available(QStringLiteral("9.0"),
                                                     QStringLiteral("https://example.org")));
            MenuWindow window(new MenuView(*model_, updates_, [](const QString &) {}), false,
                              QStringLiteral("Nuvel"), queue_);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            settle();
            ASSERT_EQ(platform::isDark(&window), dark);
            expectTextsRead(window, named(skin, dark));
        }
}

TEST_F(TextContrastTest, SettingsTextsReadOnBothTabs)
{
    for (const bool dark : {false, true})
        for (const BreathSkin skin : BreathSkin::all()) {
            setLook(skin, dark);
            updates_.setState(UpdateState::failed());
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *view = new SettingsView(*model_, updates_, keyMonitors_, &window);
            layout->addWidget(view);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            settle();
            ASSERT_EQ(platform::isDark(&window), dark);
            expectTextsRead(window, named(skin, dark) + ", settings");
            view->setTab(SettingsView::SettingsTab::about);
            settle();
            expectTextsRead(window, named(skin, dark) + ", about");
        }
}

// What no window above shows on its own: a selected item of a pop-up list, and the
// accent (focus rings, a switch that is on) against the window and the fields.
TEST(ThemeColours, SelectionsAndRingsReadInEveryThemeAndSkin)
{
    for (const bool dark : {false, true}) {
        const QPalette palette = dark ? platform::darkPalette() : platform::lightPalette();
        for (const BreathSkin skin : BreathSkin::all()) {
            const ThemeColours &colours = themeColours(skin, dark);
            const std::string where = named(skin, dark);
            EXPECT_GE(contrastRatio(colours.onAccent, colours.accent), textContrast) << where;
            EXPECT_GE(contrastRatio(colours.onFill, colours.fillHover), textContrast) << where;
            EXPECT_GE(contrastRatio(colours.onFill, colours.fillPressed), textContrast) << where;
            for (const auto role : {QPalette::Window, QPalette::Base})
                EXPECT_GE(contrastRatio(colours.accent, palette.color(role)), 3.0)
                    << where << ", role " << int(role);
        }
    }
}
