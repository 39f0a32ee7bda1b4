#include "platform/dbus/DBusMenuExporter.h"

#include "dbusmenuadaptor.h"
#include "platform/dbus/CallLimits.h"
#include "platform/qt/FreedMemory.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QDynamicPropertyChangeEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

namespace platform {

namespace {

// Every property an item can have, with the interface's defaults left out.
QVariantMap propertiesOf(const QAction &action)
{
    QVariantMap properties;
    if (action.isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        properties.insert(QStringLiteral("label"), dbusMenuLabel(action.text()));
        // The action's own hint, else its shortcut, else what follows a tab in its text.
        QString hint = action.property(dbusMenuHintProperty).toString();
        if (hint.isEmpty() && !action.shortcut().isEmpty())
            hint = action.shortcut().toString(QKeySequence::PortableText);
        if (hint.isEmpty() && action.text().contains(u'\t'))
            hint = action.text().section(u'\t', 1);
        const QList<QStringList> shortcut = dbusMenuShortcut(hint);
        if (!shortcut.isEmpty())
            properties.insert(QStringLiteral("shortcut"), QVariant::fromValue(shortcut));
        if (action.isCheckable()) {
            const QActionGroup *group = action.actionGroup();
            properties.insert(QStringLiteral("toggle-type"), group && group->isExclusive()
                                                                 ? QStringLiteral("radio")
                                                                 : QStringLiteral("checkmark"));
            properties.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
        }
        if (!action.icon().name().isEmpty())
            properties.insert(QStringLiteral("icon-name"), action.icon().name());
        if (QMenu::menuInAction(&action))
            properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    if (!action.isEnabled())
        properties.insert(QStringLiteral("enabled"), false);
    if (!action.isVisible())
        properties.insert(QStringLiteral("visible"), false);
    return properties;
}

QVariantMap only(QVariantMap properties, const QStringList &names)
{
    if (names.isEmpty())
        return properties;
    for (auto it = properties.begin(); it != properties.end();)
        it = names.contains(it.key()) ? std::next(it) : properties.erase(it);
    return properties;
}

} // namespace

QString DBusMenuExporter::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

QString DBusMenuExporter::status() const
{
    return QStringLiteral("normal");
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                 DBusMenuLayout &layout)
{
    if (dbus::refuseOversized(*this, {{propertyNames, dbus::maxValueBytes}}))
        return revision();
    if (const auto found = this->layout(parentId, recursionDepth, propertyNames))
        layout = *found;
    else
        unknown(parentId);
    return revision();
}

QList<DBusMenuItemProperties> DBusMenuExporter::GetGroupProperties(const QList<int> &ids,
                                                                   const QStringList &propertyNames)
{
    QList<DBusMenuItemProperties> items;
    if (dbus::refuseOversized(*this, {{QVariant::fromValue(ids), dbus::maxValueBytes},
                                      {propertyNames, dbus::maxValueBytes}}))
        return items;
    for (const int id : ids)
        if (knows(id))
            items.append({id, properties(id, propertyNames)});
    return items;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString &name)
{
    if (dbus::refuseOversized(*this, {{name, dbus::maxWordLength}}))
        return {};
    if (!knows(id)) {
        unknown(id);
        return {};
    }
    const QVariantMap found = properties(id, {name});
    if (!found.contains(name))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no property %1").arg(name));
    return QDBusVariant(found.value(name));
}

void DBusMenuExporter::Event(int id, const QString &eventId, const QDBusVariant &data, uint)
{
    if (dbus::refuseOversized(
            *this, {{eventId, dbus::maxWordLength}, {data.variant(), dbus::maxValueBytes}}))
        return;
    if (!panelEvent(id, eventId))
        unknown(id);
}

QList<int> DBusMenuExporter::EventGroup(const QList<DBusMenuEvent> &events)
{
    QList<int> errors;
    // A panel sends a few events at once; a caller may send a million.
    qsizetype held = 0;
    for (const DBusMenuEvent &event : events) {
        held +=
            event.eventId.size() + 8 + dbus::heldBytes(event.data.variant(), dbus::maxValueBytes);
        if (held > dbus::maxValueBytes) {
            sendErrorReply(QDBusError::LimitsExceeded,
                           QStringLiteral("too many menu events in one call"));
            return errors;
        }
    }
    for (const DBusMenuEvent &event : events)
        if (!panelEvent(event.id, event.eventId))
            errors.append(event.id);
    return errors;
}

// The menu is always up to date: nothing to prepare.
bool DBusMenuExporter::AboutToShow(int id)
{
    if (!knows(id))
        unknown(id);
    return false;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    for (const int id : ids)
        if (!knows(id))
            idErrors.append(id);
    return {};
}

void DBusMenuExporter::unknown(int id)
{
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no menu item %1").arg(id));
}

DBusMenuExporter::DBusMenuExporter(QMenu *menu, QDBusConnection bus, QString path, QObject *parent)
    : QObject(parent)
    , menu_(menu)
    , bus_(std::move(bus))
    , path_(std::move(path))
{
    registerDBusMenuTypes();
    auto *adaptor = new DBusMenuAdaptor(this);
    connect(this, &DBusMenuExporter::layoutUpdated, adaptor, &DBusMenuAdaptor::LayoutUpdated);
    giveBackAfterBusCalls(*this);
    if (menu)
        watch(menu);
}

DBusMenuExporter::~DBusMenuExporter()
{
    if (exported_)
        bus_.unregisterObject(path_);
}

QMenu *DBusMenuExporter::menu() const
{
    return menu_.data();
}

bool DBusMenuExporter::exportMenu()
{
    if (!exported_)
        exported_ = bus_.registerObject(path_, this, QDBusConnection::ExportAdaptors);
    return exported_;
}

void DBusMenuExporter::watch(QMenu *menu)
{
    // Installed again, a filter still runs once.
    menu->installEventFilter(this);
}

bool DBusMenuExporter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ActionRemoved:
        if (QAction *action = static_cast<QActionEvent *>(event)->action())
            actions_.remove(ids_.take(action));
        scheduleUpdate();
        break;
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
        scheduleUpdate();
        break;
    case QEvent::DynamicPropertyChange:
        // The key hint changes no text: the action alone knows.
        if (static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() ==
            dbusMenuHintProperty)
            scheduleUpdate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DBusMenuExporter::scheduleUpdate()
{
    // A change of language renames every item in one turn: the panels hear of it once.
    if (updatePending_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        updatePending_ = false;
        ++revision_;
        emit layoutUpdated(revision_, 0);
    });
}

int DBusMenuExporter::idOf(QAction *action)
{
    const auto known = ids_.constFind(action);
    if (known != ids_.cend() && actions_.value(*known) == action)
        return *known;
    const int id = nextId_++;
    ids_.insert(action, id);
    actions_.insert(id, action);
    action->installEventFilter(this);
    return id;
}

QAction *DBusMenuExporter::actionOf(int id) const
{
    return actions_.value(id).data();
}

QMenu *DBusMenuExporter::menuOf(int id) const
{
    if (id == 0)
        return menu_.data();
    const QAction *action = actionOf(id);
    return action ? QMenu::menuInAction(action) : nullptr;
}

bool DBusMenuExporter::knows(int id) const
{
    return id == 0 ? !menu_.isNull() : actionOf(id) != nullptr;
}

QVariantMap DBusMenuExporter::properties(int id, const QStringList &names)
{
    if (id == 0)
        return only({{QStringLiteral("children-display"), QStringLiteral("submenu")}}, names);
    const QAction *action = actionOf(id);
    return action ? only(propertiesOf(*action), names) : QVariantMap();
}

std::optional<DBusMenuLayout> DBusMenuExporter::layout(int id, int depth, const QStringList &names)
{
    if (!knows(id))
        return std::nullopt;
    DBusMenuLayout layout{id, properties(id, names), {}};
    QMenu *menu = menuOf(id);
    if (!menu || depth == 0)
        return layout;
    watch(menu);
    for (QAction *action : menu->actions()) {
        const auto child = this->layout(idOf(action), depth < 0 ? -1 : depth - 1, names);
        if (child)
            layout.children.append(*child);
    }
    return layout;
}

bool DBusMenuExporter::panelEvent(int id, const QString &eventId)
{
    if (!knows(id))
        return false;
    if (eventId != u"clicked" || id == 0)
        return true;
    // Once the panel has had its answer, and the panel's menu is gone.
    QTimer::singleShot(0, this, [action = QPointer<QAction>(actionOf(id))] {
        if (action && action->isEnabled() && action->isVisible())
            action->trigger();
    });
    return true;
}

} // namespace platform
