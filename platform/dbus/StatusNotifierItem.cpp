#include "platform/dbus/StatusNotifierItem.h"

#include "platform/dbus/CallLimits.h"
#include "platform/dbus/DBusMenuExporter.h"
#include "platform/qt/DesktopLog.h"
#include "platform/qt/FreedMemory.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QtEndian>
#include <optional>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString menuPath = QStringLiteral("/MenuBar");

// One image as the interface carries it: ARGB32 in network byte order.
struct ItemImage {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using ItemImages = QList<ItemImage>;

// Icon name, images, title and text.
struct ItemToolTip {
    QString iconName;
    ItemImages images;
    QString title;
    QString text;
};

} // namespace

Q_DECLARE_METATYPE(ItemImage)
Q_DECLARE_METATYPE(ItemToolTip)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const ItemImage &image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ItemImage &image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const ItemToolTip &tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.images << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ItemToolTip &tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.images >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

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

namespace platform {

// org.kde.StatusNotifierItem, as the freedesktop draft describes it.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(ItemImages IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(ItemImages OverlayIconPixmap READ noImages)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(ItemImages AttentionIconPixmap READ noImages)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(ItemToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem *item)
        : QDBusAbstractAdaptor(item)
        , item_(item)
    {
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return item_->id_; }
    QString title() const { return item_->title_; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    QString iconName() const { return item_->iconName_; }
    // Drawn once per image: panels read the property on every change and some poll it.
    ItemImages iconPixmap() const
    {
        if (renderedKey_ != item_->icon_.cacheKey()) {
            rendered_ = imagesOf(item_->icon_, item_->sizes_);
            renderedKey_ = item_->icon_.cacheKey();
        }
        return rendered_;
    }
    ItemImages noImages() const { return {}; }
    ItemToolTip toolTip() const { return {{}, {}, item_->toolTip_, {}}; }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const
    {
        return QDBusObjectPath(item_->menu_ ? menuPath : QStringLiteral("/NO_DBUSMENU"));
    }

public slots:
    void Activate(int x, int y)
    {
        // Panels that do not know where the item is send (0, 0).
        emit item_->activated(x == 0 && y == 0 ? std::nullopt
                                               : std::optional<QPoint>(QPoint(x, y)));
    }
    void SecondaryActivate(int, int) { emit item_->secondaryActivated(); }
    // Panels that draw no menus of their own ask the item to show it.
    void ContextMenu(int x, int y) { item_->showMenu(QPoint(x, y)); }
    void Scroll(int, const QString &orientation)
    {
        dbus::refuseOversized(*item_, {{orientation, dbus::maxWordLength}});
    }
    void ProvideXdgActivationToken(const QString &token)
    {
        dbus::refuseOversized(*item_, {{token, dbus::maxWordLength}});
    }

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);

private:
    StatusNotifierItem *item_;
    mutable ItemImages rendered_;
    mutable std::optional<qint64> renderedKey_;
};

StatusNotifierItem::StatusNotifierItem(QString id, QList<QSize> sizes, QDBusConnection bus,
                                       QObject *parent)
    : QObject(parent)
    , id_(std::move(id))
    , sizes_(std::move(sizes))
    , bus_(std::move(bus))
{
    qDBusRegisterMetaType<ItemImage>();
    qDBusRegisterMetaType<ItemImages>();
    qDBusRegisterMetaType<ItemToolTip>();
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
    auto get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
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
    serviceName_ =
        QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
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
    auto call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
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
        emit findChild<StatusNotifierItemAdaptor *>()->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString &text)
{
    if (text == toolTip_)
        return;
    toolTip_ = text;
    if (shown_)
        emit findChild<StatusNotifierItemAdaptor *>()->NewToolTip();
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
        emit findChild<StatusNotifierItemAdaptor *>()->NewTitle();
}

} // namespace platform

#include "StatusNotifierItem.moc"
