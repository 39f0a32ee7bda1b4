#pragma once

#include "platform/qt/SessionType.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;
class QMenu;
class QSystemTrayIcon;

namespace platform {

class StatusNotifierHostWatch;
class StatusNotifierItem;
namespace x11 {
class X11TrayManagerWatch;
}

// The application's item in the tray: a StatusNotifierItem of our own where a panel
// hosts those, else Qt's item in an XEmbed tray. Either way it knows where a click
// landed, so that the item's window can open next to it. Once shown it follows the
// desktop's trays: it goes into a tray that comes after it (a panel that starts late or
// restarts), and into the other kind when only that one is left.
class TrayItem final : public QObject {
    Q_OBJECT
public:
    // `id` names the item to the panel; the images are offered at `sizes` where the panel
    // picks among them.
    TrayItem(QString id, QList<QSize> sizes, QObject *parent = nullptr);
    ~TrayItem() override;

    // Asks the panel that hosts StatusNotifierItems, for the first show(), while the rest
    // of the program is being made: its answer is then there when the item is shown.
    static void askAhead();
    // Shows the item where the desktop has room for it: the panel that hosts
    // StatusNotifierItems is asked without waiting for its answer (unless it was asked
    // ahead and has answered), and placed() tells where the item went once it is known,
    // before show() returns when the answer was there. From then on the item watches for
    // trays that come and go (bus signals and X events, nothing polled).
    void show();
    // Whether the item is in a tray or panel now.
    bool isVisible() const { return place_ != Place::none; }
    // `iconName` names the same image in the installed icon theme, when it is there.
    void setIcon(const QIcon &icon, const QString &iconName = {});
    const QIcon &icon() const { return icon_; }
    void setToolTip(const QString &text);
    const QString &toolTip() const { return toolTip_; }
    // The menu a right click on the item shows; it stays the caller's, who keeps it for
    // as long as the item. Its actions' key hints are in trayMenuHintProperty.
    void setMenu(QMenu *menu);
    // The item's place on the screen in an XEmbed tray; empty elsewhere.
    QRect geometry() const;
    // Where the item's window should hang from: the item, or the point of the last click on
    // it, or the corner of the screen nearest the panel when the panel said nothing.
    QRect anchor() const;

signals:
    // A left click (the panel's primary action).
    void activated();
    // A middle click (the panel's secondary action).
    void secondaryActivated();
    // The answer to show(): `inTray` is false when neither a StatusNotifierItem panel nor
    // an XEmbed tray is there to show the item. Later placed(true) again each time the
    // item goes into a tray it was not in: one that came after it, came back, or replaced
    // the other kind. A tray that goes leaves the item waiting for the next one, and says
    // nothing.
    void placed(bool inTray);

private:
    enum class Place { none, statusNotifier, embedded };

    void watchTrays();
    // Asks the panel's question again, once the answer in hand is taken.
    void reconsider();
    void answer(QDBusPendingCallWatcher *question);
    void place(bool statusNotifierHost);
    void placedIn(Place where);
    void nameEmbeddedWindow();

    QString id_;
    QList<QSize> sizes_;
    QIcon icon_;
    QString iconName_;
    QString toolTip_;
    Place place_ = Place::none;
    // The XEmbed tray the item went into, as the watch counts them.
    int embeddedIn_ = -1;
    bool shown_ = false;
    bool answered_ = false;
    bool asking_ = false;
    bool askAgain_ = false;
    std::optional<QPoint> lastClick_;
    QPointer<QMenu> menu_;
    StatusNotifierItem *statusNotifier_ = nullptr;
    QSystemTrayIcon *embedded_ = nullptr;
    StatusNotifierHostWatch *hosts_ = nullptr;
    x11::X11TrayManagerWatch *trayManagers_ = nullptr;
};

// Where the tray item's window hangs from when the item's place is not known exactly:
// the click's point when the panel gave one; in an X11 session the pointer, which is
// where the click was; in a Wayland session (where the pointer Qt knows may be another
// display server's) the corner of the screen next to the panel's edge, the top right
// when no edge is reserved.
QRect trayAnchor(std::optional<QPoint> click, SessionType session, QPoint pointer,
                 const QRect &screen, const QRect &available);

} // namespace platform
