#include "app/NuvelApp.h"

#include "app/BreathHotKey.h"
#include "app/BreathModel.h"
#include "app/BreathModelObserver.h"
#include "app/BreathPanel.h"
#include "app/Language.h"
#include "app/MenuView.h"
#include "app/NuvelAppMenuWindow.h"
#include "app/NuvelAppTrayIcon.h"
#include "app/SettingsView.h"
#include "app/UpdateCheck.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

void AppDelegate::applicationWillFinishLaunching()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::applicationDidFinishLaunching()
{
    QApplication::setQuitOnLastWindowClosed(false);
    BreathPanelController::shared().installEscape();
    // A silent check: a failure shows nothing.
    platform::mainQueue().post(0, [] { UpdateCenter::shared().check(false); });

    const BreathModel &model = BreathModel::shared();
    BreathHotKey::registerAtLaunch(model.hotKeyCode(), model.hotKeyModifiers());
}

void AppDelegate::applicationWillTerminate()
{
    BreathHotKey::unregisterAll();
}

NuvelApp::NuvelApp(BreathModel &model, QObject *parent)
    : QObject(parent)
    , model_(model)
    , tray_(new QSystemTrayIcon(this))
    , observer_(new BreathModelObserver(model, this, [this] { refreshTray(); }))
{
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    toggleMenuWindow();
            });
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { delegate_.applicationWillTerminate(); });
    refreshTray();
}

NuvelApp::~NuvelApp() = default;

void NuvelApp::launch()
{
    delegate_.applicationWillFinishLaunching();
    delegate_.applicationDidFinishLaunching();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_->show();
        nameTrayWindow();
    } else
        showMenuWindow();
}

QString NuvelApp::label() const
{
    return phaseWord(model_).value_or(model_.s(Language::productTitleZh, Language::productTitleEn));
}

void NuvelApp::refreshTray()
{
    // The image changes with the phase alone: other changes of the model (language, skin,
    // settings) leave it, and the tray host, alone.
    const TrayState state = trayStateOf(model_.step());
    if (state != shownState_) {
        shownState_ = state;
        tray_->setIcon(trayCloudIcon(state));
    }
    const QString text = label();
    if (text == shownLabel_)
        return;
    shownLabel_ = text;
    tray_->setToolTip(text);
    nameTrayWindow();
}

void NuvelApp::nameTrayWindow()
{
    // On an XEmbed tray the item is a small window of Qt's own; a screen reader reads its
    // accessible name, which the public tray API does not reach.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"QSystemTrayIconSys")
            widget->setAccessibleName(shownLabel_);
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
    // Fixed in size, so no maximise button.
    auto *window =
        new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setWindowTitle(model_.s(Language::settingsTitleZh, Language::settingsTitleEn));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window takes the content's fixed size: 440 × 640, not resizable.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new SettingsView(model_, window));
    return window;
}

MenuWindow &NuvelApp::menuWindow()
{
    if (!menuWindow_) {
        auto *content = new MenuView(model_, UpdateCenter::shared(),
                                     [this](const QString &id) { openWindow(id); });
        menuWindow_ = new MenuWindow(content, QSystemTrayIcon::isSystemTrayAvailable());
    }
    return *menuWindow_;
}

void NuvelApp::toggleMenuWindow()
{
    menuWindow().toggleNear(tray_->geometry());
}

void NuvelApp::showMenuWindow()
{
    menuWindow().showNear(tray_->geometry());
}

void NuvelApp::breathe()
{
    BreathHotKey::act();
}
