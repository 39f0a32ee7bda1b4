#include "app/NuvelApp.h"

#include "app/BreathHotKey.h"
#include "app/BreathModel.h"
#include "app/BreathModelObserver.h"
#include "app/BreathPanel.h"
#include "app/Language.h"
#include "app/NuvelAppTrayIcon.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

void AppDelegate::applicationWillFinishLaunching()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::applicationDidFinishLaunching()
{
    QApplication::setQuitOnLastWindowClosed(false);
    BreathPanelController::shared().installEscape();
}

void AppDelegate::applicationWillTerminate() {}

NuvelApp::NuvelApp(BreathModel &model, QObject *parent)
    : QObject(parent)
    , model_(model)
    , tray_(new QSystemTrayIcon(this))
    , observer_(new BreathModelObserver(model, this, [this] { refreshLabel(); }))
{
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    toggleMenuWindow();
            });
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { delegate_.applicationWillTerminate(); });
    refreshLabel();
}

NuvelApp::~NuvelApp() = default;

void NuvelApp::launch()
{
    delegate_.applicationWillFinishLaunching();
    delegate_.applicationDidFinishLaunching();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray_->show();
    else
        showMenuWindow();
}

QString NuvelApp::label() const
{
    switch (model_.step()) {
    case BreathModel::Step::inhale:
        return model_.s(QStringLiteral("吸气"), QStringLiteral("Inhale"));
    case BreathModel::Step::exhale:
        return model_.s(QStringLiteral("呼气"), QStringLiteral("Exhale"));
    case BreathModel::Step::idle:
    case BreathModel::Step::done:
        break;
    }
    return model_.s(Language::productTitleZh, Language::productTitleEn);
}

void NuvelApp::refreshLabel()
{
    const QString text = label();
    if (text == shownLabel_)
        return;
    shownLabel_ = text;
    tray_->setIcon(trayLabelIcon(text));
    tray_->setToolTip(text);
}

void NuvelApp::openWindow(const QString &id)
{
    if (id != u"settings")
        return;
    if (!settingsWindow_)
        settingsWindow_ = makeSettingsWindow();
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

QWidget *NuvelApp::makeSettingsWindow()
{
    // Titled in the language of the moment; the language's retitling finds it by this
    // title and tags it with its identifier.
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setWindowTitle(model_.s(Language::settingsTitleZh, Language::settingsTitleEn));
    window->setFixedSize(440, 640);
    return window;
}

void NuvelApp::toggleMenuWindow() {}

void NuvelApp::showMenuWindow() {}

void NuvelApp::breathe()
{
    BreathHotKey::act();
}
