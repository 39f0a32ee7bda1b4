// What assistive technology reads of Nuvel's controls, through Qt's accessibility layer.
#include "app/BreathModel.h"
#include "app/BreathView.h"
#include "app/BreathViewAbout.h"
#include "app/MenuView.h"
#include "app/RisingLines.h"
#include "app/SettingsView.h"
#include "app/UpdateCheck.h"
#include "support/TestPlatform.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>

namespace {

class NoStage final : public BreathStage {
public:
    void present(double) override {}
    void hide() override {}
};

// Every control that a user can reach, with the name assistive technology reads.
QStringList unnamedControls(QWidget *root)
{
    QStringList unnamed;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const bool reachable =
            qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget);
        if (!widget->isVisibleTo(root) || !reachable)
            continue;
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(widget);
        if (!control || control->text(QAccessible::Name).isEmpty())
            unnamed << widget->metaObject()->className();
    }
    return unnamed;
}

} // namespace

class Accessibility : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        model_ = std::make_unique<BreathModel>();
        model_->setStage(&stage_);
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    NoStage stage_;
    std::unique_ptr<BreathModel> model_;
};

TEST_F(Accessibility, EveryControlIsNamedInTheCurrentLanguage)
{
    for (const LanguageChoice language : {LanguageChoice::en, LanguageChoice::zh}) {
        model_->setLanguageChoice(language);
        BreathView breath(*model_);
        MenuView menu(*model_, UpdateCenter::shared(), [](const QString &) {});
        SettingsView settings(*model_);
        for (QWidget *view : {static_cast<QWidget *>(&breath), static_cast<QWidget *>(&menu),
                              static_cast<QWidget *>(&settings)}) {
            view->show();
            settle();
            EXPECT_EQ(unnamedControls(view), QStringList()) << view->metaObject()->className();
        }
        settings.setTab(SettingsView::SettingsTab::about);
        settle();
        EXPECT_EQ(unnamedControls(&settings), QStringList());
        auto *lines = settings.findChild<RisingLines *>();
        ASSERT_TRUE(lines);
        QAccessibleInterface *prose = QAccessible::queryAccessibleInterface(lines);
        ASSERT_TRUE(prose);
        EXPECT_EQ(prose->text(QAccessible::Name), lines->paragraphs().join(QString()));
        EXPECT_EQ(lines->paragraphs(), AboutPage::paragraphs(language == LanguageChoice::zh));
    }
}
