#pragma once

#include "app/core/ReminderPause.h"
#include "app/model/BreathModel.h"
#include "app/model/ScreenAwake.h"
#include "app/panel/BreathPanelController.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/BreathReminder.h"
#include "app/tray/TrayIcon.h"
#include "app/update/UpdateCenter.h"
#include "platform/linux/TrayItem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class BreathModelObserver;
class MenuWindow;
class TrayMenu;
class QWidget;
class TrayFallback;
class FirstLaunchNote;

namespace platform {
class KeyMonitors;
class MainQueue;
struct Services;
} // namespace platform

// The steps of launching and quitting, which NuvelApp runs in this order.
class AppDelegate {
public:
    AppDelegate(BreathModel &model, BreathHotKey &hotKey, BreathPanelController &panel,
                UpdateCenter &updates, platform::MainQueue &queue);

    // Nuvel keeps running with no window open: it lives in the tray.
    void applicationWillFinishLaunching();
    // Installs the panel's Esc handling, posts the silent update check to the queue
    // and registers the global shortcut.
    void applicationDidFinishLaunching();
    // Releases the global shortcut.
    void applicationWillTerminate();

private:
    BreathModel &model_;
    BreathHotKey &hotKey_;
    BreathPanelController &panel_;
    UpdateCenter &updates_;
    platform::MainQueue &queue_;
};

// The program: it makes and owns the shortcut's registration, the model, the breath's
// panel and the update center, and wires them together; and it is the outer shell: the
// tray item, whose image and label follow the model, and the settings window, opened by
// the id "settings".
class NuvelApp final : public QObject {
    Q_OBJECT
public:
    // Hands each piece the services it uses; they outlive the application object. The
    // update checks ask updateFeed: the program passes UpdateLookup::published().
    NuvelApp(const platform::Services &services, UpdateLookup::Endpoint updateFeed,
             QObject *parent = nullptr);
    // Closes the windows it made, then ends the panel, the model and the registration.
    ~NuvelApp() override;

    // Runs the delegate's launch steps and shows the tray item (or, on a desktop without
    // a tray, the tray item's window on its own, once the desktop has said so). Quitting
    // the application runs its quit step.
    void launch();
    // What the tray item reads now (its tool tip and accessible name): the phase word
    // during a breath, else the name, followed by the reminder's sentence while a breath
    // is due.
    QString label() const;
    // Opens the window scene with this id ("settings"), making it on first use.
    void openWindow(const QString &id);
    // Shows the tray item's window, or hides it when it is showing.
    void toggleMenuWindow();
    // Shows the tray item's window (a second launch asks for this).
    void showMenuWindow();
    // Does what the global shortcut does (`nuvel --breathe`).
    void breathe();

    platform::TrayItem *trayIcon() const { return tray_; }
    // The tray item's menu.
    TrayMenu &trayMenu() const { return *trayMenu_; }
    // The tray item's window, made on first use, and made anew once closed when a tray
    // has come or gone since.
    MenuWindow &menuWindow();
    // The settings window; none until openWindow("settings") makes it.
    QWidget *settingsWindow() const { return settingsWindow_; }
    AppDelegate &delegate() { return delegate_; }
    BreathModel &model() { return model_; }
    BreathHotKey &hotKey() { return hotKey_; }
    BreathPanelController &panel() { return panel_; }
    UpdateCenter &updates() { return updates_; }
    BreathReminder &reminder() { return reminder_; }
    ReminderPause &reminderPause() { return reminderPause_; }
    // The first launch's note; none without a notices service.
    FirstLaunchNote *firstLaunchNote() const { return firstLaunch_; }

private:
    // The windows the application made (those it has made so far) follow the theme and
    // the language choice at once.
    void restyleWindows();
    void retitleWindows();
    void refreshTray();
    QWidget *makeSettingsWindow();

    platform::KeyMonitors &keyMonitors_;
    BreathHotKey hotKey_;
    BreathModel model_;
    BreathPanelController panel_;
    UpdateCenter updates_;
    ReminderPause reminderPause_;
    BreathReminder reminder_;
    ScreenAwake screenAwake_;
    AppDelegate delegate_;
    platform::TrayItem *tray_ = nullptr;
    BreathModelObserver *observer_ = nullptr;
    std::optional<TrayState> shownState_;
    QString shownLabel_;
    QPointer<QWidget> settingsWindow_;
    QPointer<MenuWindow> menuWindow_;
    TrayFallback *fallback_ = nullptr;
    FirstLaunchNote *firstLaunch_ = nullptr;
    std::unique_ptr<TrayMenu> trayMenu_;
};
