#include "app/BreathModel.h"
#include "app/NuvelApp.h"
#include "app/NuvelAppTrayIcon.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QImage>
#include <QSystemTrayIcon>

class TrayTest : public TestPlatform {};

TEST_F(TrayTest, TheLabelFollowsEveryModelChange)
{
    BreathModel model;
    NuvelApp app(model);
    using Step = BreathModel::Step;
    struct Case {
        Step step;
        LanguageChoice language;
        const char *label;
    };
    const Case cases[] = {
        {Step::idle, LanguageChoice::en, "Nuvel"},    {Step::inhale, LanguageChoice::en, "Inhale"},
        {Step::exhale, LanguageChoice::en, "Exhale"}, {Step::done, LanguageChoice::en, "Nuvel"},
        {Step::idle, LanguageChoice::zh, "澄息"},     {Step::inhale, LanguageChoice::zh, "吸气"},
        {Step::exhale, LanguageChoice::zh, "呼气"},   {Step::done, LanguageChoice::zh, "澄息"},
    };
    for (const Case &c : cases) {
        model.setStep(c.step);
        model.setLanguageChoice(c.language);
        QCoreApplication::processEvents();
        EXPECT_EQ(app.label(), c.label);
        EXPECT_EQ(app.trayIcon()->toolTip(), c.label);
    }
}

TEST_F(TrayTest, TheIconIsDrawnAtTheScreensScale)
{
    const QIcon icon = trayLabelIcon("Nuvel");
    for (const qreal scale : {1.0, 2.0}) {
        const QPixmap pixmap = icon.pixmap(QSize(24, 24), scale);
        EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(24, 24));
        EXPECT_EQ(pixmap.size(), QSize(24, 24) * scale);
        // Some pixels carry the text, the corners stay clear.
        const QImage image = pixmap.toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(inked, 10 * scale * scale);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
}
