#pragma once

// A private X desktop with an XEmbed tray that a test may end and start again: Xvfb,
// openbox and trayer, apart from the shared desktop the other tests use (whose tray must
// stay). Programs run on it with the test's own session bus.

#include "support/HostProcess.h"

#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

class TrayerDesktop {
public:
    static constexpr int trayHeight = 32;

    // Whether the programs this desktop runs are installed.
    static bool installed();
    // Starts the display and the window manager, and with `withTray` the tray too.
    bool start(bool withTray = true);
    // Starts the tray (again, after killTray()) and waits until its panel is up.
    bool startTray();
    // Ends the tray as a crash would, and waits until its panel has gone.
    bool killTray();
    QString failure() const { return failure_; }

    // `environment` moved onto this display.
    QProcessEnvironment session(QProcessEnvironment environment) const;

    // Where the tray holds a window of Nuvel's (its icon); empty when it holds none.
    QRect nuvelIcon() const;
    // Nuvel's mapped windows titled exactly so (the icon's window is "nuvel").
    QStringList visibleWindows(const QString &title) const;
    QRect geometry(const QString &window) const;
    void click(const QPoint &point) const;

private:
    struct Icon {
        QString window; // as xdotool names windows (decimal)
        QRect place;
    };
    std::optional<Icon> icon() const;
    QString run(const QString &program, const QStringList &arguments) const;
    bool fail(const QString &what);

    QTemporaryDir folder_;
    QString display_;
    QString failure_;
    HostProcess xvfb_;
    HostProcess windowManager_;
    HostProcess tray_;
};
