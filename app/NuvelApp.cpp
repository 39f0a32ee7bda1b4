#include "app/NuvelApp.h"

#include "app/core/Language.h"
#include "app/core/ReminderInterval.h"
#include "app/model/BreathModel.h"
#include "app/model/BreathModelObserver.h"
#include "app/panel/BreathPanelController.h"
#include "app/settings/SettingsView.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/FirstLaunchNote.h"
#include "app/tray/MenuView.h"
#include "app/tray/MenuWindow.h"
#include "app/tray/ReminderRow.h"
#include "app/tray/TrayFallback.h"
#include "app/tray/TrayIcon.h"
#include "app/tray/TrayMenu.h"
#include "app/update/UpdateCenter.h"
#include "platform/Appearance.h"
#include "platform/BuildInfo.h"
#include "platform/MainQueue.h"
#include "platform/Services.h"
#include "platform/WindowFunctions.h"
#include "platform/qt/InstalledIcon.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

AppDelegate::AppDelegate(BreathModel &model, BreathHotKey &hotKey, BreathPanelController &panel,
                         UpdateCenter &updates, platform::MainQueue &queue)
    : model_(model)
    , hotKey_(hotKey)
    , panel_(panel)
    , updates_(updates)
    , queue_(queue)
{
}

void AppDelegate::applicationWillFinishLaunching()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::applicationDidFinishLaunching()
{
    QApplication::setQuitOnLastWindowClosed(false);
    panel_.installEscape();
    // A silent check: a failure shows nothing.
    queue_.post(0, [updates = QPointer<UpdateCenter>(&updates_)] {
        if (updates)
            updates->check(false);
    });

    hotKey_.registerAtLaunch(model_.shortcut().hotKeyCode(), model_.shortcut().hotKeyModifiers());
}

void AppDelegate::applicationWillTerminate()
{
    hotKey_.unregisterAll();
}

NuvelApp::NuvelApp(const platform::Services &services, UpdateLookup::Endpoint updateFeed,
                   QObject *parent)
    : QObject(parent)
    , keyMonitors_(services.keyMonitors)
    , hotKey_(services.hotKeys, services.mainQueue, services.keyboardLayout)
    , model_(hotKey_, breathServices(services))
    , panel_(model_, services.keyMonitors, nullptr, services.windowPixels)
    , updates_(std::move(updateFeed), services.https, services.browser, services.desktop)
    , reminderPause_(services.preferences, services.mainQueue)
    , reminder_(model_, services.mainQueue, services.notifications, services.session,
                &reminderPause_)
    , screenAwake_(model_, services.idleInhibitor)
    , delegate_(model_, hotKey_, panel_, updates_, services.mainQueue)
    , tray_(
          new platform::TrayItem(QString::fromUtf8(platform::build::appId), trayIconSizes(), this))
    , observer_(new BreathModelObserver(model_, this, [this] { refreshTray(); }))
    , fallback_(new TrayFallback(this))
{
    model_.breath().setStage(&panel_);
    connect(&model_, &BreathModel::themeChanged, this, &NuvelApp::restyleWindows);
    connect(&model_, &BreathModel::languageChanged, this, &NuvelApp::retitleWindows);
    connect(tray_, &platform::TrayItem::activated, this, &NuvelApp::toggleMenuWindow);
    connect(tray_, &platform::TrayItem::secondaryActivated, this, &NuvelApp::breathe);
    trayMenu_ = std::make_unique<TrayMenu>(
        model_, TrayMenu::Commands{[this] { breathe(); }, [this] { showMenuWindow(); },
                                   [this] { openWindow(QStringLiteral("settings")); }});
    tray_->setMenu(trayMenu_.get());
    connect(&reminder_, &BreathReminder::dueChanged, this, &NuvelApp::refreshTray);
    if (services.notices)
        firstLaunch_ = new FirstLaunchNote(
            model_, services.preferences, services.mainQueue, *services.notices,
            [this] { showMenuWindow(); }, this);
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { delegate_.applicationWillTerminate(); });
    refreshTray();
}

NuvelApp::~NuvelApp()
{
    // The windows show the model: they go first.
    delete settingsWindow_;
    delete menuWindow_;
}

void NuvelApp::launch()
{
    delegate_.applicationWillFinishLaunching();
    // Without a tray or panel to hold the item, its window stands alone until one comes.
    connect(tray_, &platform::TrayItem::placed, this, [this](bool inTray) {
        if (inTray) {
            fallback_->trayCame();
            if (firstLaunch_)
                firstLaunch_->trayPlaced();
            return;
        }
        menuWindow().showNear(tray_->anchor());
        fallback_->opened(menuWindow_);
    });
    // The item before the rest of the launch (the shortcut's grabs, the update check's
    // helper): when the panel's answer has come already, it goes up first.
    tray_->show();
    delegate_.applicationDidFinishLaunching();
}

void NuvelApp::restyleWindows()
{
    const platform::Appearance appearance = model_.settings().theme().appearance();
    for (QWidget *window :
         {panel_.panel(), static_cast<QWidget *>(menuWindow_.data()), settingsWindow_.data()}) {
        if (window)
            platform::setAppearance(window, appearance, model_.desktop());
    }
}

void NuvelApp::retitleWindows()
{
    const QString productTitle = model_.s(Language::productTitleZh, Language::productTitleEn);
    if (QWidget *panel = panel_.panel())
        panel->setWindowTitle(productTitle);
    if (menuWindow_)
        menuWindow_->setWindowTitle(productTitle);
    if (settingsWindow_)
        settingsWindow_->setWindowTitle(
            model_.s(Language::settingsTitleZh, Language::settingsTitleEn));
}

QString NuvelApp::label() const
{
    if (const auto word = phaseWord(model_))
        return *word;
    const QString name = model_.s(Language::productTitleZh, Language::productTitleEn);
    if (!reminder_.due())
        return name;
    const bool chinese = model_.chinese();
    return name + QStringLiteral(" · ") +
           ReminderInterval::sentence(model_.settings().minutes(), chinese);
}

void NuvelApp::refreshTray()
{
    // The image changes with the phase alone: other changes of the model (language, skin,
    // settings) leave it, and the tray host, alone.
    const TrayState state = trayStateOf(model_.breath().step());
    if (state != shownState_) {
        shownState_ = state;
        // At rest the item is the application's icon, which a panel may draw from the
        // installed scalable image.
        const QString name =
            state == TrayState::idle
                ? platform::installedIconName(QString::fromUtf8(platform::build::appId))
                : QString();
        tray_->setIcon(trayCloudIcon(state), name);
    }
    const QString text = label();
    if (text == shownLabel_)
        return;
    shownLabel_ = text;
    tray_->setToolTip(text);
}

void NuvelApp::openWindow(const QString &id)
{
    if (id != u"settings")
        return;
    if (!settingsWindow_)
        settingsWindow_ = makeSettingsWindow();
    const auto bringForward = [window = settingsWindow_] {
        if (!window)
            return;
        window->show();
        platform::bringForward(window);
    };
    bringForward();
    // Again once the tray item's window, which loses the focus to it, has gone.
    QTimer::singleShot(0, settingsWindow_, bringForward);
}

QWidget *NuvelApp::makeSettingsWindow()
{
    // Known by its identifier, titled in the language of the moment; fixed in size, so
    // no maximise button.
    auto *window =
        new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setObjectName(Language::settingsIdentifier);
    window->setWindowTitle(model_.s(Language::settingsTitleZh, Language::settingsTitleEn));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window takes the content's fixed size: 440 wide, 640 high or as the form needs;
    // not resizable.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new SettingsView(model_, updates_, keyMonitors_, window));
    return window;
}

MenuWindow &NuvelApp::menuWindow()
{
    if (menuWindow_ && menuWindow_->isHidden() && menuWindow_->besideTray() != tray_->isVisible())
        delete menuWindow_;
    if (!menuWindow_) {
        auto *content =
            new MenuView(model_, updates_, [this](const QString &id) { openWindow(id); });
        content->addRow(new ReminderRow(model_, reminder_, reminderPause_));
        menuWindow_ = new MenuWindow(content, tray_->isVisible(),
                                     model_.s(Language::productTitleZh, Language::productTitleEn),
                                     model_.clock());
    }
    return *menuWindow_;
}

void NuvelApp::toggleMenuWindow()
{
    menuWindow().toggleNear(tray_->anchor());
}

void NuvelApp::showMenuWindow()
{
    fallback_->claim();
    menuWindow().showNear(tray_->anchor());
}

void NuvelApp::breathe()
{
    model_.breath().startOrPresent();
}
