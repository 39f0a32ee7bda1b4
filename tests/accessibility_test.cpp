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
#include <map>

namespace {

class NoStage final : public BreathStage {
public:
    void present(double) override {}
    void hide() override {}
};

// The name assistive technology reads for every control a user can reach, in order: the
// text of the label that names it where one does (on Linux a pop-up's own name is its
// current choice), else its own name.
QStringList controlNames(QWidget *root)
{
    QStringList names;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const bool reachable =
            qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget);
        if (!widget->isVisibleTo(root) || !reachable)
            continue;
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(widget);
        if (!control) {
            names << QString();
            continue;
        }
        const auto labels = control->relations(QAccessible::Label);
        names << (labels.isEmpty() ? control->text(QAccessible::Name)
                                   : labels.front().first->text(QAccessible::Name));
    }
    return names;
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

// Every control carries a name, and each name follows the language: none of the Chinese
// names is left in English.
TEST_F(Accessibility, EveryControlIsNamedInTheCurrentLanguage)
{
    std::map<LanguageChoice::Value, QStringList> names;
    for (const LanguageChoice language : {LanguageChoice::en, LanguageChoice::zh}) {
        model_->setLanguageChoice(language);
        BreathView breath(*model_);
        MenuView menu(*model_, UpdateCenter::shared(), [](const QString &) {});
        SettingsView settings(*model_);
        QStringList &all = names[language];
        for (QWidget *view : {static_cast<QWidget *>(&breath), static_cast<QWidget *>(&menu),
                              static_cast<QWidget *>(&settings)}) {
            view->show();
            settle();
            all << controlNames(view);
        }
        settings.setTab(SettingsView::SettingsTab::about);
        settle();
        all << controlNames(&settings);
        auto *lines = settings.findChild<RisingLines *>();
        ASSERT_TRUE(lines);
        QAccessibleInterface *prose = QAccessible::queryAccessibleInterface(lines);
        ASSERT_TRUE(prose);
        EXPECT_EQ(prose->text(QAccessible::Name), lines->paragraphs().join(QString()));
        EXPECT_EQ(lines->paragraphs(), AboutPage::paragraphs(language == LanguageChoice::zh));
    }
    const QStringList &english = names[LanguageChoice::en];
    const QStringList &chinese = names[LanguageChoice::zh];
    EXPECT_FALSE(english.contains(QString()));
    EXPECT_FALSE(chinese.contains(QString()));
    ASSERT_EQ(english.size(), chinese.size());
    for (qsizetype i = 0; i < english.size(); ++i)
        EXPECT_NE(chinese[i], english[i]);
    for (const char *labelled : {"Language", "Theme"})
        EXPECT_TRUE(english.contains(labelled)) << labelled;
}
