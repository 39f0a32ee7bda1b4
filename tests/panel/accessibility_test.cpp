// What assistive technology reads of Nuvel's controls, through Qt's accessibility layer.
#include "app/about/AboutPage.h"
#include "app/about/RisingLines.h"
#include "app/model/BreathModel.h"
#include "app/panel/BreathView.h"
#include "app/settings/HotKeyRecorder.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/settings/SkinPicker.h"
#include "app/settings/ToggleSwitch.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/MenuView.h"
#include "app/update/UpdateCenter.h"
#include "support/ModelFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <map>

namespace {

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

class Accessibility : public ModelFixture {
protected:
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
};

// Every control carries a name, and each name follows the language: none of the Chinese
// names is left in English.
TEST_F(Accessibility, EveryControlIsNamedInTheCurrentLanguage)
{
    std::map<LanguageChoice::Value, QStringList> names;
    for (const LanguageChoice language : {LanguageChoice::en, LanguageChoice::zh}) {
        model_->settings().setLanguageChoice(language);
        BreathView breath(*model_);
        MenuView menu(*model_, updates_, [](const QString &) {});
        SettingsView settings(*model_, updates_, keyMonitors_);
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

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

// What a screen reader reads of each settings control besides its name: its role, its
// checked state and its description (the row's help text), in both languages.
TEST_F(Accessibility, SettingsControlsTellTheirStateAndHelp)
{
    struct Case {
        LanguageChoice language;
        const char *currentShortcut;
        const char *soundHelp;
    };
    const Case cases[] = {
        {LanguageChoice::en,
         "Current shortcut: ", "A very quiet tone marks the turn from inhale to exhale."},
        {LanguageChoice::zh, "当前快捷键：", "吸气和呼气交换时有一声很轻的提示。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.soundHelp);
        model_->settings().setLanguageChoice(c.language);
        model_->settings().setSkin(BreathSkin::amber);
        model_->settings().setSoundOn(true);
        SettingsView view(*model_, updates_, keyMonitors_);
        view.show();
        settle();
        SettingsForm *form = view.form();

        QAccessibleInterface *change = accessible(form->recorder()->button());
        const QString shortcut =
            shortcut_.label(quint16(model_->shortcut().hotKeyCode()),
                            model_->shortcut().hotKeyModifiers(), model_->chinese());
        EXPECT_TRUE(change->text(QAccessible::Description)
                        .startsWith(QString::fromUtf8(c.currentShortcut) + shortcut))
            << change->text(QAccessible::Description).toStdString();
        EXPECT_TRUE(
            change->text(QAccessible::Description).endsWith(form->shortcutFooter()->text()));

        struct Switch {
            ToggleSwitch *control;
            bool on;
            QString help;
        };
        for (const Switch &row : {Switch{form->soundSwitch(), true, QString::fromUtf8(c.soundHelp)},
                                  Switch{form->loginSwitch(), false, form->texts().last()}}) {
            QAccessibleInterface *control = accessible(row.control);
            EXPECT_EQ(control->role(), QAccessible::CheckBox);
            EXPECT_EQ(bool(control->state().checked), row.on);
            EXPECT_EQ(control->text(QAccessible::Description), row.help);
        }

        // The swatches read as radio buttons, the chosen skin checked.
        for (const BreathSkin::Value skin : BreathSkin::all()) {
            QAccessibleInterface *swatch = accessible(form->skinPicker()->swatch(skin));
            EXPECT_EQ(swatch->role(), QAccessible::RadioButton);
            EXPECT_EQ(bool(swatch->state().checked), skin == BreathSkin::amber)
                << swatch->text(QAccessible::Name).toStdString();
        }
        model_->settings().setSkin(BreathSkin::moss);
        settle();
        EXPECT_TRUE(accessible(form->skinPicker()->swatch(BreathSkin::moss))->state().checked);
        EXPECT_FALSE(accessible(form->skinPicker()->swatch(BreathSkin::amber))->state().checked);

        // The pop-ups read their current choice as their value.
        model_->settings().setTheme(ThemeChoice::dark);
        settle();
        EXPECT_EQ(accessible(form->themePicker())->text(QAccessible::Value),
                  form->themePicker()->itemText(int(ThemeChoice::Value(ThemeChoice::dark))));
        EXPECT_EQ(accessible(form->languagePicker())->text(QAccessible::Value),
                  form->languagePicker()->currentText());
        model_->settings().setTheme(ThemeChoice::system);
    }
}

// Every stop of the Tab key has a name, and so has every pane the focus passes into (a
// screen reader speaks a pane on the way in: unnamed, it is a bare "layered pane").
TEST_F(Accessibility, NoUnnamedStopOrPaneInTheSettingsWindow)
{
    SettingsView view(*model_, updates_, keyMonitors_);
    view.show();
    for (const SettingsView::SettingsTab tab :
         {SettingsView::SettingsTab::general, SettingsView::SettingsTab::about}) {
        view.setTab(tab);
        settle();
        for (QWidget *widget : view.findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(&view))
                continue;
            QAccessibleInterface *control = accessible(widget);
            ASSERT_TRUE(control);
            const bool tabStop = (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
            const bool pane =
                control->role() == QAccessible::LayeredPane || control->role() == QAccessible::Pane;
            if (tabStop || pane) {
                EXPECT_FALSE(control->text(QAccessible::Name).isEmpty())
                    << widget->metaObject()->className() << " role " << int(control->role());
            }
        }
    }
}
