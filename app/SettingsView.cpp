#include "app/SettingsView.h"

#include "app/BreathModel.h"
#include "app/BreathModelObserver.h"
#include "app/BreathViewAbout.h"
#include "app/Language.h"
#include "app/SettingsViewForm.h"
#include "app/SettingsViewIcons.h"

#include <QTabWidget>
#include <QVBoxLayout>

SettingsView::SettingsView(BreathModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , tabs_(new QTabWidget(this))
    , form_(new SettingsForm(model, this))
    , aboutHolder_(new QWidget(this))
    , aboutLayout_(new QVBoxLayout(aboutHolder_))
    , shownLanguage_(int(LanguageChoice::Value(model.languageChoice())))
{
    setFixedSize(440, 640);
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
    });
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
    about_ = new AboutPage(model_, aboutHolder_);
    aboutLayout_->addWidget(about_);
}

void SettingsView::refresh()
{
    tabs_->setTabText(int(SettingsTab::general),
                      model_.s(QStringLiteral("设置"), QStringLiteral("Settings")));
    tabs_->setTabText(int(SettingsTab::about),
                      model_.s(QStringLiteral("关于"), QStringLiteral("About")));
    const int language = int(LanguageChoice::Value(model_.languageChoice()));
    if (language != shownLanguage_) {
        shownLanguage_ = language;
        ++aboutEntry_;
        renewAboutPage();
        Language::retitle();
    }
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    model_.applyLoginStatus(std::nullopt);
    Language::retitle();
    model_.theme().apply();
}
