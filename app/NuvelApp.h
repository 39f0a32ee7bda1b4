#pragma once

#include "app/NuvelAppTrayIcon.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class BreathModel;
class BreathModelObserver;
class MenuWindow;
class QSystemTrayIcon;
class QWidget;

// The application's launch and quit notifications.
class AppDelegate {
public:
    // Nuvel is an accessory: no taskbar entry for its small windows, and it keeps
    // running with no window open.
    void applicationWillFinishLaunching();
    // Installs the panel's Esc handling, starts the silent update check and registers
    // the global shortcut.
    void applicationDidFinishLaunching();
    // Releases the global shortcut.
    void applicationWillTerminate();
};

// The program's outer shell: the tray item, whose image and label follow the model, and the
// settings window, opened by the id "settings".
class NuvelApp final : public QObject {
    Q_OBJECT
public:
    explicit NuvelApp(BreathModel &model, QObject *parent = nullptr);
    ~NuvelApp() override;

    // Runs the delegate's launch notifications and shows the tray item (or, on a
    // desktop without a tray, the menu-bar window).
    void launch();
    // What the tray item reads now (its tool tip and accessible name): the phase word
    // during a breath, else the name.
    QString label() const;
    // Opens the window scene with this id ("settings"), making it on first use.
    void openWindow(const QString &id);
    // Shows the menu-bar window, or hides it when it is showing.
    void toggleMenuWindow();
    // Shows the menu-bar window (a second launch asks for this).
    void showMenuWindow();
    // Does what the global shortcut does (`nuvel --breathe`).
    void breathe();

    QSystemTrayIcon *trayIcon() const { return tray_; }
    // The tray item's window, made on first use.
    MenuWindow &menuWindow();
    AppDelegate &delegate() { return delegate_; }

private:
    void refreshTray();
    void nameTrayWindow();
    QWidget *makeSettingsWindow();

    BreathModel &model_;
    AppDelegate delegate_;
    QSystemTrayIcon *tray_ = nullptr;
    BreathModelObserver *observer_ = nullptr;
    std::optional<TrayState> shownState_;
    QString shownLabel_;
    QPointer<QWidget> settingsWindow_;
    QPointer<MenuWindow> menuWindow_;
};
