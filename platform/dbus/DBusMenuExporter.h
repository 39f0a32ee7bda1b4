#pragma once

#include "platform/dbus/DBusMenuTypes.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QAction;
class QMenu;
class DBusMenuAdaptor;

namespace platform {

// Offers a QMenu on the bus at `path` over com.canonical.dbusmenu, the interface a
// StatusNotifierItem's "Menu" property points panels to. The panel draws the menu itself
// from the layout and sends back which item was clicked; the QMenu's actions are
// triggered as if chosen in the QMenu. Items get ids of their own (0 is the menu) that
// stay the same for as long as they are in the menu; a change to the menu's actions
// (text, enabled, visible, added, removed) tells the panels with LayoutUpdated.
// Its adaptor (generated from the interface's description) reads the properties and calls
// the members below by their bus names; they answer through the exporter's bus context.
class DBusMenuExporter final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    DBusMenuExporter(QMenu *menu, QDBusConnection bus, QString path, QObject *parent = nullptr);
    ~DBusMenuExporter() override;

    // Offers the menu's object on the bus; false when the bus would not take it.
    bool exportMenu();
    const QString &path() const { return path_; }
    QMenu *menu() const;
    // Counts the layout's changes: LayoutUpdated carries it, GetLayout answers it.
    uint revision() const { return revision_; }

    // The layout from item `id` down `depth` levels (-1: all), each item with the
    // properties named (all when none are), or none when no item has that id.
    std::optional<DBusMenuLayout> layout(int id, int depth, const QStringList &names);
    // The item's properties that differ from the interface's defaults, those named.
    QVariantMap properties(int id, const QStringList &names);
    // A panel's event on item `id` ("clicked", "hovered", "opened", "closed"). A click on
    // an enabled item triggers its action on a later turn of the event loop, once the
    // panel has its answer. False when no item has the id.
    bool panelEvent(int id, const QString &eventId);
    bool knows(int id) const;

signals:
    void layoutUpdated(uint revision, int parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ::DBusMenuAdaptor;
    // The interface's properties.
    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const;
    QStringList iconThemePath() const { return {}; }
    // The interface's methods.
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                   DBusMenuLayout &layout);
    QList<DBusMenuItemProperties> GetGroupProperties(const QList<int> &ids,
                                                     const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const QList<DBusMenuEvent> &events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);
    void unknown(int id);

    QMenu *menuOf(int id) const;
    QAction *actionOf(int id) const;
    int idOf(QAction *action);
    void watch(QMenu *menu);
    void scheduleUpdate();

    QPointer<QMenu> menu_;
    QDBusConnection bus_;
    QString path_;
    bool exported_ = false;
    uint revision_ = 1;
    bool updatePending_ = false;
    int nextId_ = 1;
    QHash<const QAction *, int> ids_;
    QHash<int, QPointer<QAction>> actions_;
};

} // namespace platform
