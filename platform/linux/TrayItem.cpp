#include "platform/linux/TrayItem.h"

#include "platform/TrayMenuHint.h"
#include "platform/WorkArea.h"
#include "platform/dbus/DBusMenuTypes.h"
#include "platform/dbus/StatusNotifierHostWatch.h"
#include "platform/dbus/StatusNotifierItem.h"
#include "platform/qt/DesktopLog.h"
#include "platform/x11/X11TrayManagerWatch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <string_view>

namespace platform {

static_assert(std::string_view(trayMenuHintProperty) == dbusMenuHintProperty);

TrayItem::TrayItem(QString id, QList<QSize> sizes, QObject *parent)
    : QObject(parent)
    , id_(std::move(id))
    , sizes_(std::move(sizes))
{
}

TrayItem::~TrayItem() = default;

namespace {

// The panel's question asked ahead of the first show(), until that show() takes it. The
// application owns it, so that a question nobody took ends before the bus does.
QPointer<QDBusPendingCallWatcher> &questionAhead()
{
    static QPointer<QDBusPendingCallWatcher> question;
    return question;
}

} // namespace

void TrayItem::askAhead()
{
    if (questionAhead() || !QCoreApplication::instance())
        return;
    questionAhead() =
        new QDBusPendingCallWatcher(StatusNotifierItem::askForHost(QDBusConnection::sessionBus()),
                                    QCoreApplication::instance());
}

void TrayItem::show()
{
    if (shown_)
        return;
    shown_ = true;
    QDBusPendingCallWatcher *question = questionAhead().data();
    questionAhead().clear();
    // A question asked ahead went out before the watches below: a tray that came between
    // the two is heard of only by asking once more.
    const bool askedBeforeWatching = question;
    watchTrays();
    if (question)
        question->setParent(this);
    else
        question = new QDBusPendingCallWatcher(
            StatusNotifierItem::askForHost(QDBusConnection::sessionBus()), this);
    asking_ = true;
    if (askedBeforeWatching)
        askAgain_ = true;
    // Asked ahead, the answer has usually come by now: the item goes up without waiting
    // for a turn of the event loop.
    if (question->isFinished()) {
        answer(question);
        return;
    }
    connect(question, &QDBusPendingCallWatcher::finished, this,
            [this, question] { answer(question); });
}

void TrayItem::watchTrays()
{
    hosts_ = new StatusNotifierHostWatch(QDBusConnection::sessionBus(), this);
    connect(hosts_, &StatusNotifierHostWatch::changed, this, &TrayItem::reconsider);
    trayManagers_ = new x11::X11TrayManagerWatch(this);
    connect(trayManagers_, &x11::X11TrayManagerWatch::changed, this, &TrayItem::reconsider);
}

void TrayItem::reconsider()
{
    if (asking_) {
        askAgain_ = true;
        return;
    }
    asking_ = true;
    auto *question = new QDBusPendingCallWatcher(
        StatusNotifierItem::askForHost(QDBusConnection::sessionBus()), this);
    connect(question, &QDBusPendingCallWatcher::finished, this,
            [this, question] { answer(question); });
}

void TrayItem::answer(QDBusPendingCallWatcher *question)
{
    const bool hosted = StatusNotifierItem::hostRegistered(*question);
    question->deleteLater();
    asking_ = false;
    place(hosted);
    if (askAgain_) {
        askAgain_ = false;
        reconsider();
    }
}

void TrayItem::place(bool statusNotifierHost)
{
    if (statusNotifierHost && !statusNotifier_) {
        statusNotifier_ = new StatusNotifierItem(id_, sizes_, QDBusConnection::sessionBus(), this);
        statusNotifier_->setIcon(icon_, iconName_);
        statusNotifier_->setToolTip(toolTip_);
        statusNotifier_->setTitle(toolTip_);
        statusNotifier_->setMenu(menu_);
        connect(statusNotifier_, &StatusNotifierItem::secondaryActivated, this,
                &TrayItem::secondaryActivated);
        connect(statusNotifier_, &StatusNotifierItem::activated, this,
                [this](std::optional<QPoint> where) {
                    lastClick_ = where;
                    emit activated();
                });
        if (!statusNotifier_->show()) {
            delete statusNotifier_;
            statusNotifier_ = nullptr;
        }
    }
    if (statusNotifierHost && statusNotifier_) {
        delete embedded_;
        embedded_ = nullptr;
        placedIn(Place::statusNotifier);
        return;
    }
    if (!trayManagers_->present()) {
        // No tray now. An item made already stays for the next one: ours registers again
        // with a watcher that comes, and Qt embeds its own in a tray that comes.
        placedIn(Place::none);
        return;
    }
    // No panel hosts StatusNotifierItems: Qt's item, embedded in an XEmbed tray.
    delete statusNotifier_;
    statusNotifier_ = nullptr;
    if (embedded_) {
        placedIn(Place::embedded);
        return;
    }
    // Made while no panel hosts StatusNotifierItems, Qt's item is its XEmbed one: Qt's
    // platform theme picks its own StatusNotifierItem instead where a host is registered
    // at the first tray icon of the process, and keeps that choice.
    embedded_ = new QSystemTrayIcon(icon_, this);
    embedded_->setToolTip(toolTip_);
    // Qt shows it on a right click.
    embedded_->setContextMenu(menu_);
    connect(embedded_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::MiddleClick)
                    emit secondaryActivated();
                if (reason != QSystemTrayIcon::Trigger)
                    return;
                lastClick_.reset();
                emit activated();
            });
    // Qt takes it out of a tray that ends, and puts it into the next one, by itself.
    embedded_->show();
    placedIn(Place::embedded);
}

void TrayItem::placedIn(Place where)
{
    const bool newTray =
        where != place_ || (where == Place::embedded && embeddedIn_ != trayManagers_->generation());
    place_ = where;
    if (where == Place::embedded)
        embeddedIn_ = trayManagers_->generation();
    qCDebug(desktopLog) << "Tray item placed:"
                        << (where == Place::statusNotifier ? "StatusNotifierItem"
                            : where == Place::embedded     ? "XEmbed tray"
                                                           : "no tray");
    nameEmbeddedWindow();
    if (!answered_) {
        answered_ = true;
        emit placed(where != Place::none);
    } else if (where != Place::none && newTray) {
        emit placed(true);
    }
}

void TrayItem::setIcon(const QIcon &icon, const QString &iconName)
{
    icon_ = icon;
    iconName_ = iconName;
    if (statusNotifier_)
        statusNotifier_->setIcon(icon, iconName);
    if (embedded_)
        embedded_->setIcon(icon);
}

void TrayItem::setToolTip(const QString &text)
{
    toolTip_ = text;
    if (statusNotifier_) {
        statusNotifier_->setToolTip(text);
        statusNotifier_->setTitle(text);
    }
    if (embedded_)
        embedded_->setToolTip(text);
    nameEmbeddedWindow();
}

void TrayItem::nameEmbeddedWindow()
{
    // In an XEmbed tray the item is a small window of Qt's own; a screen reader reads its
    // accessible name, which QSystemTrayIcon does not reach.
    if (!embedded_)
        return;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"QSystemTrayIconSys")
            widget->setAccessibleName(toolTip_);
}

void TrayItem::setMenu(QMenu *menu)
{
    menu_ = menu;
    if (statusNotifier_)
        statusNotifier_->setMenu(menu);
    if (embedded_)
        embedded_->setContextMenu(menu);
}

QRect TrayItem::geometry() const
{
    return embedded_ ? embedded_->geometry() : QRect();
}

QRect TrayItem::anchor() const
{
    const QRect item = geometry();
    if (!item.isEmpty())
        return item;
    const QPoint pointer = QCursor::pos();
    const QPoint probe = lastClick_.value_or(pointer);
    QScreen *screen = QGuiApplication::screenAt(probe);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(probe, QSize(1, 1));
    return trayAnchor(lastClick_, currentSessionType(), pointer, screen->geometry(),
                      workArea(screen));
}

QRect trayAnchor(std::optional<QPoint> click, SessionType session, QPoint pointer,
                 const QRect &screen, const QRect &available)
{
    if (click)
        return QRect(*click, QSize(1, 1));
    if (session == SessionType::x11)
        return QRect(pointer, QSize(1, 1));
    // The edge a panel reserves; trays sit at the end of it, at the right.
    const QPoint right(available.right(), available.top());
    if (available.bottom() < screen.bottom() && available.top() == screen.top())
        return QRect(QPoint(available.right(), available.bottom()), QSize(1, 1));
    if (available.left() > screen.left() && available.top() == screen.top() &&
        available.bottom() == screen.bottom())
        return QRect(QPoint(available.left(), available.top()), QSize(1, 1));
    return QRect(right, QSize(1, 1));
}

} // namespace platform
