#include "app/settings/SettingsView.h"

#include "app/about/AboutPage.h"
#include "app/core/Language.h"
#include "app/look/SkinPalette.h"
#include "app/model/BreathModel.h"
#include "app/model/BreathModelObserver.h"
#include "app/settings/EscapeCloser.h"
#include "app/settings/PickerSelection.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/TabIcons.h"
#include "platform/WindowFunctions.h"

#include <QComboBox>
#include <QKeySequence>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsView::SettingsView(BreathModel &model, UpdateCenter &updates, platform::KeyMonitors &keys,
                           QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , updates_(updates)
    , tabs_(new QTabWidget(this))
    , form_(new SettingsForm(model, keys, this))
    , aboutHolder_(new QWidget(this))
    , aboutLayout_(new QVBoxLayout(aboutHolder_))
    , shownLanguage_(int(LanguageChoice::Value(model.settings().languageChoice())))
{
    // 640 high, or taller where the form needs more (the custom rhythm's rows in
    // Chinese, whose lines are taller): its rows are never squeezed.
    setFixedWidth(440);
    setMinimumHeight(640);
    aboutLayout_->setContentsMargins(0, 0, 0, 0);
    tabs_->setDocumentMode(true);
    tabs_->addTab(form_, settingsTabIcon(), QString());
    tabs_->addTab(aboutHolder_, aboutTabIcon(), QString());
    renewAboutPage();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);

    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == int(SettingsTab::about)) {
            ++aboutEntry_;
            renewAboutPage();
        }
        nameTabPages();
    });
    // Esc and Ctrl+W close the window, as in other Linux applications; Esc only once an
    // open pop-up list or a recording shortcut recorder inside has not taken it.
    new EscapeCloser(this);
    auto *closeWindow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    closeWindow->setContext(Qt::WindowShortcut);
    connect(closeWindow, &QShortcut::activated, this, [this] { window()->close(); });
    for (QComboBox *picker : findChildren<QComboBox *>())
        keepCurrentItemSelected(picker);
    new BreathModelObserver(model_, this, [this] { refresh(); });
    refresh();
}

SettingsView::SettingsTab SettingsView::tab() const
{
    return SettingsTab(tabs_->currentIndex());
}

void SettingsView::setTab(SettingsTab tab)
{
    tabs_->setCurrentIndex(int(tab));
}

void SettingsView::renewAboutPage()
{
    // A new page is a new identity: its prose starts again from the top.
    delete about_;
    about_ = new AboutPage(model_, updates_, aboutHolder_);
    aboutLayout_->addWidget(about_);
}

void SettingsView::nameTabPages()
{
    // Screen readers speak the pages' holder when the focus enters a page: without a name
    // it is heard as a bare "layered pane". It takes the showing tab's name, as each page.
    const QString showing = tabs_->tabText(tabs_->currentIndex());
    if (auto *pages = tabs_->findChild<QStackedWidget *>())
        pages->setAccessibleName(showing);
    form_->setAccessibleName(tabs_->tabText(int(SettingsTab::general)));
    aboutHolder_->setAccessibleName(tabs_->tabText(int(SettingsTab::about)));
}

void SettingsView::refresh()
{
    tabs_->setTabText(int(SettingsTab::general),
                      model_.s(QStringLiteral("设置"), QStringLiteral("Settings")));
    tabs_->setTabText(int(SettingsTab::about),
                      model_.s(QStringLiteral("关于"), QStringLiteral("About")));
    nameTabPages();
    if (isVisible())
        followSkin(window(), model_.settings().skin());
    const int language = int(LanguageChoice::Value(model_.settings().languageChoice()));
    if (language != shownLanguage_) {
        shownLanguage_ = language;
        ++aboutEntry_;
        renewAboutPage();
        nameWindow();
    }
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window takes this content's fixed size: no maximise, no resizing.
    platform::offerFixedWindowFunctions(window(), platform::Minimise::offered);
    model_.login().applyLoginStatus(std::nullopt);
    nameWindow();
    platform::setAppearance(window(), model_.settings().theme().appearance(), model_.desktop());
    followSkin(window(), model_.settings().skin());
}

void SettingsView::nameWindow()
{
    if (window() == this)
        return;
    window()->setObjectName(Language::settingsIdentifier);
    window()->setWindowTitle(model_.s(Language::settingsTitleZh, Language::settingsTitleEn));
}
