#pragma once

#include "platform/dbus/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

class QDBusServiceWatcher;
class QMenu;
class StatusNotifierItemAdaptor;

namespace platform {

class DBusMenuExporter;

// A StatusNotifierItem of Nuvel's own on the session bus, shown by the panels that host
// such items (KDE, GNOME's AppIndicator extension, xfce4-panel, waybar). Qt's tray item
// speaks the same interface but drops the position a panel sends with a click, which the
// tray item's window needs to open next to the item; so the item is ours.
// Its adaptor (generated from the interface's description) reads the properties and calls
// the members below by their bus names; they answer through the item's bus context.
class StatusNotifierItem final : public QObject, public QDBusContext {
    Q_OBJECT
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(platform::ItemImages IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(platform::ItemImages OverlayIconPixmap READ noImages)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(platform::ItemImages AttentionIconPixmap READ noImages)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(platform::ItemToolTip ToolTip READ busToolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menuObject)
public:
    // The item's images are drawn from the icon at each of `sizes`.
    StatusNotifierItem(QString id, QList<QSize> sizes,
                       QDBusConnection bus = QDBusConnection::sessionBus(),
                       QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    // Asks the session's StatusNotifierWatcher, without waiting, whether a panel has told
    // it that it shows items. The call ends within a second (at once without a bus).
    static QDBusPendingCall askForHost(const QDBusConnection &bus);
    // The answer of a finished askForHost: false when no watcher runs, it did not answer
    // in time, or no panel shows items.
    static bool hostRegistered(const QDBusPendingCall &answered);

    // Offers the item on the bus and registers it with the watcher, again whenever a
    // watcher (re)appears. False when the bus would not take it.
    bool show();

    // `iconName` names the same image in the icon theme, when it is installed there:
    // a panel that finds it draws it sharp at any size.
    void setIcon(const QIcon &icon, const QString &iconName = {});
    void setToolTip(const QString &text);
    void setTitle(const QString &title);
    // The item's menu, which panels draw themselves (offered over com.canonical.dbusmenu)
    // or ask the item to show. Set before show(): panels read where it is as they take
    // the item. The menu stays the caller's.
    void setMenu(QMenu *menu);

    const QIcon &icon() const { return icon_; }
    const QString &toolTip() const { return toolTip_; }
    QString serviceName() const { return serviceName_; }

signals:
    // The panel's primary action (a left click). `where` is the point on the screen the
    // panel gave with it, when it gave one.
    void activated(std::optional<QPoint> where);
    // The secondary action (a middle click).
    void secondaryActivated();

private:
    friend class ::StatusNotifierItemAdaptor;
    // The interface's properties.
    QString category() const;
    QString id() const { return id_; }
    QString title() const { return title_; }
    QString status() const;
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    QString iconName() const { return iconName_; }
    ItemImages iconPixmap() const;
    ItemImages noImages() const { return {}; }
    ItemToolTip busToolTip() const { return {{}, {}, toolTip_, {}}; }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menuObject() const;
    // The interface's methods.
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString &orientation);
    void ProvideXdgActivationToken(const QString &token);

    StatusNotifierItemAdaptor *adaptor() const;
    void registerWithWatcher();
    void showMenu(QPoint where);

    QString id_;
    QList<QSize> sizes_;
    QDBusConnection bus_;
    QString serviceName_;
    QIcon icon_;
    QString iconName_;
    QString toolTip_;
    QString title_;
    bool shown_ = false;
    QDBusServiceWatcher *watcherWatch_ = nullptr;
    DBusMenuExporter *menu_ = nullptr;
    mutable ItemImages rendered_;
    mutable std::optional<qint64> renderedKey_;
};

} // namespace platform
