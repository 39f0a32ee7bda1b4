#include "platform/dbus/StatusNotifierItem.h"

#include "platform/dbus/BusNames.h"
#include "platform/dbus/CallLimits.h"
#include "platform/dbus/DBusMenuExporter.h"
#include "platform/qt/DesktopLog.h"
#include "platform/qt/FreedMemory.h"
#include "statusnotifieritemadaptor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QtEndian>
#include <optional>

namespace platform {

namespace {

using namespace dbus::statusNotifier;

ItemImages imagesOf(const QIcon &icon, const QList<QSize> &sizes)
{
    ItemImages images;
    if (icon.isNull())
        return images;
    for (const QSize &size : sizes) {
        const QImage image =
            icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        ItemImage item{image.width(), image.height(), {}};
        item.argb.resize(qsizetype(image.width()) * image.height() * 4);
        auto *out = reinterpret_cast<uchar *>(item.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x, out += 4)
                qToBigEndian(line[x], out);
        }
        images.append(item);
    }
    return images;
}

} // namespace

QString StatusNotifierItem::category() const
{
    return QStringLiteral("ApplicationStatus");
}

QString StatusNotifierItem::status() const
{
    return QStringLiteral("Active");
}

// Drawn once per image: panels read the property on every change and some poll it.
ItemImages StatusNotifierItem::iconPixmap() const
{
    if (renderedKey_ != icon_.cacheKey()) {
        rendered_ = imagesOf(icon_, sizes_);
        renderedKey_ = icon_.cacheKey();
    }
    return rendered_;
}

QDBusObjectPath StatusNotifierItem::menuObject() const
{
    return QDBusObjectPath(menu_ ? menuPath : noMenuPath);
}

void StatusNotifierItem::Activate(int x, int y)
{
    // Panels that do not know where the item is send (0, 0).
    emit activated(x == 0 && y == 0 ? std::nullopt : std::optional<QPoint>(QPoint(x, y)));
}

void StatusNotifierItem::SecondaryActivate(int, int)
{
    emit secondaryActivated();
}

// Panels that draw no menus of their own ask the item to show it.
void StatusNotifierItem::ContextMenu(int x, int y)
{
    showMenu(QPoint(x, y));
}

void StatusNotifierItem::Scroll(int, const QString &orientation)
{
    dbus::refuseOversized(*this, {{orientation, dbus::maxWordLength}});
}

void StatusNotifierItem::ProvideXdgActivationToken(const QString &token)
{
    dbus::refuseOversized(*this, {{token, dbus::maxWordLength}});
}

StatusNotifierItemAdaptor *StatusNotifierItem::adaptor() const
{
    return findChild<StatusNotifierItemAdaptor *>(QString(), Qt::FindDirectChildrenOnly);
}

StatusNotifierItem::StatusNotifierItem(QString id, QList<QSize> sizes, QDBusConnection bus,
                                       QObject *parent)
    : QObject(parent)
    , id_(std::move(id))
    , sizes_(std::move(sizes))
    , bus_(std::move(bus))
{
    registerStatusNotifierTypes();
    new StatusNotifierItemAdaptor(this);
    giveBackAfterBusCalls(*this);
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (!shown_)
        return;
    bus_.unregisterObject(itemPath);
    bus_.unregisterService(serviceName_);
}

QDBusPendingCall StatusNotifierItem::askForHost(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return QDBusPendingCall::fromError(bus.lastError());
    auto get = QDBusMessage::createMethodCall(watcherService, watcherPath, dbus::bus::properties,
                                              QStringLiteral("Get"));
    get << watcherInterface << hostRegisteredProperty;
    // Without a watcher the bus answers at once; a watcher is a small service that
    // answers at once too, and one that does not is taken as no panel.
    constexpr int timeoutMs = 1000;
    return bus.asyncCall(get, timeoutMs);
}

bool StatusNotifierItem::hostRegistered(const QDBusPendingCall &answered)
{
    const QDBusMessage reply = answered.reply();
    const bool hosted = reply.type() == QDBusMessage::ReplyMessage &&
                        reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
    qCDebug(desktopLog) << "StatusNotifierItem host registered:" << hosted;
    return hosted;
}

bool StatusNotifierItem::show()
{
    if (shown_)
        return true;
    if (!bus_.isConnected())
        return false;
    // The name the draft asks for: unique to this process and item.
    serviceName_ = itemServicePattern.arg(QCoreApplication::applicationPid());
    if (!bus_.registerObject(itemPath, this, QDBusConnection::ExportAdaptors))
        return false;
    if (!bus_.registerService(serviceName_)) {
        bus_.unregisterObject(itemPath);
        return false;
    }
    if (menu_)
        menu_->exportMenu();
    shown_ = true;
    // A panel restarted (or started after Nuvel) brings a new watcher, which must hear
    // of the item again: also one that takes the name over from the old one without a
    // moment between them, which Qt reports as neither a registration nor a departure.
    watcherWatch_ = new QDBusServiceWatcher(watcherService, bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcherWatch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (!newOwner.isEmpty())
                    registerWithWatcher();
            });
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::registerWithWatcher()
{
    auto call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherInterface,
                                               QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    auto *pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        qCDebug(desktopLog) << "StatusNotifierWatcher registration:" << w->reply();
    });
}

void StatusNotifierItem::setIcon(const QIcon &icon, const QString &iconName)
{
    icon_ = icon;
    iconName_ = iconName;
    if (shown_)
        emit adaptor()->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString &text)
{
    if (text == toolTip_)
        return;
    toolTip_ = text;
    if (shown_)
        emit adaptor()->NewToolTip();
}

void StatusNotifierItem::setMenu(QMenu *menu)
{
    delete menu_;
    menu_ = menu ? new DBusMenuExporter(menu, bus_, menuPath, this) : nullptr;
    if (menu_ && shown_)
        menu_->exportMenu();
}

void StatusNotifierItem::showMenu(QPoint where)
{
    // Deferred: the panel has its answer first, and the menu's grab comes after the
    // panel's own has ended.
    QTimer::singleShot(0, this, [this, where] {
        auto *menu = menu_ ? menu_->menu() : nullptr;
        if (menu)
            menu->popup(where.isNull() ? QCursor::pos() : where);
    });
}

void StatusNotifierItem::setTitle(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    if (shown_)
        emit adaptor()->NewTitle();
}

} // namespace platform
