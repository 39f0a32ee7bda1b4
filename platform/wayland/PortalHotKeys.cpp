#include "platform/wayland/PortalHotKeys.h"

#include "platform/BuildInfo.h"
#include "platform/dbus/BusNames.h"
#include "platform/qt/DesktopLog.h"
#include "platform/wayland/PortalShortcutList.h"
#include "platform/wayland/PortalTriggers.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QList>
#include <QTimer>
#include <algorithm>

namespace platform {

namespace {

const QString &shortcutsInterface = dbus::portal::globalShortcutsInterface;
using dbus::portal::requestInterface;
using dbus::portal::sessionInterface;
// Nothing waits for the portal's first answers, so a portal that is started on demand
// may take its time; until it answers, the shortcut is pending.
constexpr int probeTimeoutMs = 10000;
// The session's token. A portal that gets no application id for a host program (KDE's,
// before the Registry interface) names the program's shortcut group after it in its
// settings: the desktop file's name then finds Nuvel there, under the same name at every
// start. One session is open at a time, so one token serves them all.
const QString sessionToken = QStringLiteral("Nuvel");
using dbus::portal::kdeBackend;

QString shortcutId(HotKeyIdentity identity)
{
    QString id;
    for (int shift = 24; shift >= 0; shift -= 8)
        id += QChar(char16_t((identity.signature >> shift) & 0xff));
    return id + u'-' + QString::number(identity.id);
}

// Session handles arrive as a string in some portals and as an object path in others.
QString pathText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// Host (unsandboxed) applications name themselves to the portal, which keeps the user's
// choice of trigger under that name. Older portals lack this, and it fails when another
// part of Nuvel spoke to the portal first: either way shortcuts still work, so nothing
// waits for the answer. It is sent before any other call, and the bus keeps the order.
void registerAppId(const QDBusConnection &bus, QObject *owner)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(dbus::portal::service, dbus::portal::path,
                                       dbus::portal::registryInterface, QStringLiteral("Register"));
    call << QString::fromLatin1(build::appId) << QVariantMap();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, probeTimeoutMs), owner);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, owner, [](QDBusPendingCallWatcher *answer) {
            answer->deleteLater();
            qCDebug(desktopLog).noquote()
                << "portal Registry.Register:"
                << (answer->isError() ? answer->error().message() : QStringLiteral("registered"));
        });
}

// Errors that say no portal answered the call: it has left, or is leaving, the bus.
bool portalMissing(QDBusError::ErrorType type)
{
    return type == QDBusError::ServiceUnknown || type == QDBusError::NoReply ||
           type == QDBusError::Disconnected;
}

} // namespace

PortalHotKeys::PortalHotKeys(const QDBusConnection &bus, const KeyboardLayout &layout,
                             QObject *parent)
    : QObject(parent)
    , bus_(bus)
    , layout_(layout)
{
    // The slots' argument types are looked up by name: make sure they are known.
    qRegisterMetaType<QDBusObjectPath>();
    portal::registerShortcutListType();
    usable_ = bus_.isConnected();
    if (!usable_)
        return;
    registerAppId(bus_, this);
    askVersion();
}

// Whether the portal offers global shortcuts: its interface's `version` property. Until
// it answers, registrations are taken and wait for it.
void PortalHotKeys::askVersion()
{
    probing_ = true;
    QDBusMessage get = QDBusMessage::createMethodCall(dbus::portal::service, dbus::portal::path,
                                                      dbus::bus::properties, QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get, probeTimeoutMs), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answer) {
            answer->deleteLater();
            probing_ = false;
            const QDBusPendingReply<QDBusVariant> reply = *answer;
            const uint version = reply.isError() ? 0 : reply.value().variant().toUInt();
            if (version < 1) {
                qCDebug(desktopLog).noquote()
                    << "no global shortcuts portal:"
                    << (reply.isError() ? reply.error().message() : QStringLiteral("no version"));
                fail();
                return;
            }
            qCDebug(desktopLog) << "global shortcuts portal, version" << version;
            listenToPortal();
            sync();
            notifyBindings();
        });
}

void PortalHotKeys::listenToPortal()
{
    if (listening_)
        return;
    listening_ = true;
    // The signals below follow the name to whichever process owns it.
    auto *watcher = new QDBusServiceWatcher(dbus::portal::service, bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &PortalHotKeys::onPortalGone);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &PortalHotKeys::onPortalBack);
    // WORKAROUND: KDE Plasma 5.27: when only the KDE backend restarts, the portal keeps
    // the session it no longer has, and no press arrives: a new session is made with the
    // new backend.
    auto *backend =
        new QDBusServiceWatcher(kdeBackend, bus_, QDBusServiceWatcher::WatchForRegistration, this);
    connect(backend, &QDBusServiceWatcher::serviceRegistered, this, &PortalHotKeys::onBackendBack);
    bus_.connect(dbus::portal::service, dbus::portal::path, shortcutsInterface,
                 QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bus_.connect(dbus::portal::service, dbus::portal::path, shortcutsInterface,
                 QStringLiteral("ShortcutsChanged"), this, SLOT(onShortcutsChanged(QDBusMessage)));
}

PortalHotKeys::~PortalHotKeys()
{
    stopListeningForResponse();
    closeSession();
}

std::optional<HotKeyService::Token> PortalHotKeys::installHandler(Handler handler)
{
    return handlers_.add(std::move(handler));
}

void PortalHotKeys::removeHandler(Token token)
{
    handlers_.remove(token);
}

HotKeyService::Registration PortalHotKeys::registerHotKey(quint16 keyCode, quint32 modifiers,
                                                          HotKeyIdentity identity)
{
    if (!usable_)
        return {cannotRegister, 0};
    const std::optional<QString> trigger = portalTrigger(keyCode, modifiers, layout_);
    if (!trigger)
        return {cannotRegister, 0};
    const QString id = shortcutId(identity);
    for (const auto &[token, shortcut] : registrations_) {
        if (shortcut.id == id)
            return {alreadyRegistered, 0};
    }
    const Token token = nextRegistration_++;
    registrations_.emplace(token, Shortcut{id, *trigger, identity});
    scheduleSync();
    return {noError, token};
}

void PortalHotKeys::unregisterHotKey(Token token)
{
    if (registrations_.erase(token) > 0)
        scheduleSync();
}

bool PortalHotKeys::bound() const
{
    return !session_.isEmpty() && inFlight_ == Request::none && bound_ == wanted();
}

HotKeyService::BindingState PortalHotKeys::binding(Token token) const
{
    const auto found = registrations_.find(token);
    if (found == registrations_.end() || found->second.refused)
        return {Binding::refused, {}};
    if (away_)
        return {Binding::away, {}};
    const Shortcut &shortcut = found->second;
    // Bound in this session with this trigger: whatever the portal said of it since.
    const auto bound = bound_.find(shortcut.id);
    if (session_.isEmpty() || bound == bound_.end() || bound->second != shortcut.trigger)
        return {Binding::pending, {}};
    const auto assigned = assigned_.find(shortcut.id);
    if (assigned == assigned_.end() || assigned->second.isEmpty()) {
        // Not listed in the bind's answer: the list asked for next may still name keys.
        if (inFlight_ == Request::listShortcuts)
            return {Binding::pending, {}};
        return {Binding::unassigned, {}};
    }
    return {Binding::active, assigned->second};
}

std::map<QString, QString> PortalHotKeys::wanted() const
{
    std::map<QString, QString> shortcuts;
    for (const auto &[token, shortcut] : registrations_) {
        if (!shortcut.refused)
            shortcuts.emplace(shortcut.id, shortcut.trigger);
    }
    return shortcuts;
}

// The observer hears of changes on a later turn of the loop, so it may register and
// unregister without running into a request half handled.
void PortalHotKeys::notifyBindings()
{
    if (notifyPending_)
        return;
    notifyPending_ = true;
    QTimer::singleShot(0, this, [this] {
        notifyPending_ = false;
        if (observer_)
            observer_();
    });
}

void PortalHotKeys::applyDescriptions(const std::map<QString, QString> &descriptions)
{
    for (const auto &[id, description] : descriptions) {
        // An entry listed without keys is taken on, but nothing triggers it yet.
        if (bound_.contains(id))
            assigned_[id] = description;
    }
    notifyBindings();
}

void PortalHotKeys::scheduleSync()
{
    if (syncPending_)
        return;
    syncPending_ = true;
    QTimer::singleShot(0, this, [this] {
        syncPending_ = false;
        sync();
    });
}

// Brings the portal in line with the registrations: one request at a time; the answer
// to each runs this again.
void PortalHotKeys::sync()
{
    if (!usable_ || probing_ || away_ || inFlight_ != Request::none)
        return;
    const std::map<QString, QString> shortcuts = wanted();
    if (!session_.isEmpty() && shortcuts == bound_)
        return;
    closeSession();
    if (!shortcuts.empty())
        createSession();
}

QString PortalHotKeys::nextToken()
{
    return QStringLiteral("nuvel%1").arg(nextToken_++);
}

QString PortalHotKeys::requestPath(const QString &token) const
{
    QString sender = bus_.baseService().mid(1);
    sender.replace(u'.', u'_');
    return dbus::portal::path + QStringLiteral("/request/") + sender + u'/' + token;
}

void PortalHotKeys::listenForResponse(const QString &path)
{
    stopListeningForResponse();
    responsePath_ = path;
    bus_.connect(dbus::portal::service, responsePath_, requestInterface, QStringLiteral("Response"),
                 this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalHotKeys::stopListeningForResponse()
{
    if (responsePath_.isEmpty())
        return;
    bus_.disconnect(dbus::portal::service, responsePath_, requestInterface,
                    QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    responsePath_.clear();
}

void PortalHotKeys::listenForClosed(const QString &path)
{
    stopListeningForClosed();
    closedPath_ = path;
    bus_.connect(dbus::portal::service, closedPath_, sessionInterface, QStringLiteral("Closed"),
                 this, SLOT(onClosed(QVariantMap)));
}

void PortalHotKeys::stopListeningForClosed()
{
    if (closedPath_.isEmpty())
        return;
    bus_.disconnect(dbus::portal::service, closedPath_, sessionInterface, QStringLiteral("Closed"),
                    this, SLOT(onClosed(QVariantMap)));
    closedPath_.clear();
}

namespace {

QList<portal::ShortcutEntry> shortcutEntries(const std::map<QString, QString> &shortcuts)
{
    QList<portal::ShortcutEntry> entries;
    for (const auto &[id, trigger] : shortcuts) {
        entries.append({id,
                        {{QStringLiteral("description"), QStringLiteral("Start a breath")},
                         {QStringLiteral("preferred_trigger"), trigger}}});
    }
    return entries;
}

} // namespace

void PortalHotKeys::createSession()
{
    const QString token = nextToken();
    // Listen before asking, so an answer that comes at once is not missed.
    listenForResponse(requestPath(token));
    QString predicted = requestPath(sessionToken);
    predicted.replace(QStringLiteral("/request/"), QStringLiteral("/session/"));
    listenForClosed(predicted);
    inFlight_ = Request::createSession;
    QDBusMessage call =
        QDBusMessage::createMethodCall(dbus::portal::service, dbus::portal::path,
                                       shortcutsInterface, QStringLiteral("CreateSession"));
    // KDE's portal takes the shortcuts here, with their preferred keys, and lists them in
    // its answer; others ignore the option.
    binding_ = wanted();
    call << QVariantMap{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("session_handle_token"), sessionToken},
        {QStringLiteral("shortcuts"), QVariant::fromValue(shortcutEntries(binding_))}};
    watchCall(new QDBusPendingCallWatcher(bus_.asyncCall(call), this));
}

void PortalHotKeys::bindShortcuts()
{
    const QString token = nextToken();
    listenForResponse(requestPath(token));
    binding_ = wanted();
    const QList<portal::ShortcutEntry> shortcuts = shortcutEntries(binding_);
    inFlight_ = Request::bindShortcuts;
    QDBusMessage call =
        QDBusMessage::createMethodCall(dbus::portal::service, dbus::portal::path,
                                       shortcutsInterface, QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts)
         << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    watchCall(new QDBusPendingCallWatcher(bus_.asyncCall(call), this));
}

// Some portals answer BindShortcuts without listing what they bound: ask for the list.
void PortalHotKeys::listShortcuts()
{
    const QString token = nextToken();
    listenForResponse(requestPath(token));
    inFlight_ = Request::listShortcuts;
    QDBusMessage call =
        QDBusMessage::createMethodCall(dbus::portal::service, dbus::portal::path,
                                       shortcutsInterface, QStringLiteral("ListShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(session_))
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    watchCall(new QDBusPendingCallWatcher(bus_.asyncCall(call), this));
}

// The call's own reply: an error ends the request; a request path other than the one
// listened to (portals older than predictable paths) moves the listening there.
void PortalHotKeys::watchCall(QDBusPendingCallWatcher *watcher)
{
    const QString expected = responsePath_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, expected](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *call;
                // Answers to requests given up on since change nothing.
                if (inFlight_ == Request::none || responsePath_ != expected)
                    return;
                if (reply.isError()) {
                    qCDebug(desktopLog).noquote()
                        << "portal call failed:" << reply.error().message();
                    if (portalMissing(reply.error().type())) {
                        portalLost();
                        return;
                    }
                    // A portal without ListShortcuts still bound what it bound.
                    if (inFlight_ == Request::listShortcuts) {
                        inFlight_ = Request::none;
                        stopListeningForResponse();
                        notifyBindings();
                        sync();
                        return;
                    }
                    fail();
                    return;
                }
                if (reply.value().path() != expected)
                    listenForResponse(reply.value().path());
            });
}

void PortalHotKeys::onResponse(uint response, const QVariantMap &results)
{
    qCDebug(desktopLog) << "portal response" << response << results;
    const Request answered = inFlight_;
    inFlight_ = Request::none;
    stopListeningForResponse();
    // 1: the user cancelled; 2: the portal refused or failed.
    if (response != 0) {
        if (answered == Request::bindShortcuts) {
            // These shortcuts are refused, not the portal: others may still be bound.
            for (auto &[token, shortcut] : registrations_) {
                const auto asked = binding_.find(shortcut.id);
                if (asked != binding_.end() && asked->second == shortcut.trigger)
                    shortcut.refused = true;
            }
            closeSession();
            notifyBindings();
            sync();
            return;
        }
        if (answered == Request::listShortcuts) {
            notifyBindings();
            sync();
            return;
        }
        fail();
        return;
    }
    if (answered == Request::createSession) {
        session_ = pathText(results.value(QStringLiteral("session_handle")));
        if (session_.isEmpty()) {
            fail();
            return;
        }
        if (session_ != closedPath_)
            listenForClosed(session_);
        sessionEverBound_ = false;
        bound_.clear();
        assigned_.clear();
        // Listed already: taken on with the session, and bound as far as this portal goes.
        const std::map<QString, QString> listed =
            portal::triggerDescriptions(results.value(QStringLiteral("shortcuts")));
        const bool allListed =
            !binding_.empty() &&
            std::all_of(binding_.begin(), binding_.end(),
                        [&](const auto &entry) { return listed.contains(entry.first); });
        if (allListed && binding_ == wanted()) {
            bound_ = binding_;
            sessionEverBound_ = true;
            applyDescriptions(listed);
            sync();
            return;
        }
        bindShortcuts();
        return;
    }
    if (answered == Request::bindShortcuts) {
        bound_ = binding_;
        sessionEverBound_ = true;
        // Bound is not yet assigned: only a listed trigger says which keys work.
        assigned_.clear();
        const std::map<QString, QString> listed =
            portal::triggerDescriptions(results.value(QStringLiteral("shortcuts")));
        applyDescriptions(listed);
        const bool allAssigned =
            std::all_of(bound_.begin(), bound_.end(), [this](const auto &entry) {
                const auto assigned = assigned_.find(entry.first);
                return assigned != assigned_.end() && !assigned->second.isEmpty();
            });
        if (!allAssigned && wanted() == bound_) {
            listShortcuts();
            return;
        }
        sync();
        return;
    }
    if (answered == Request::listShortcuts) {
        applyDescriptions(portal::triggerDescriptions(results.value(QStringLiteral("shortcuts"))));
        sync();
    }
}

void PortalHotKeys::onShortcutsChanged(const QDBusMessage &message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || session_.isEmpty() || pathText(args[0]) != session_)
        return;
    applyDescriptions(portal::triggerDescriptions(args[1]));
}

void PortalHotKeys::onClosed(const QVariantMap &details)
{
    qCDebug(desktopLog) << "portal closed session" << session_ << details;
    const bool wasBound = sessionEverBound_;
    stopListeningForClosed();
    stopListeningForResponse();
    session_.clear();
    bound_.clear();
    assigned_.clear();
    inFlight_ = Request::none;
    notifyBindings();
    // Closed before its shortcuts were ever bound: the portal does not want them.
    if (!wasBound) {
        fail();
        return;
    }
    sync();
}

void PortalHotKeys::onActivated(const QDBusObjectPath &session, const QString &shortcutId,
                                qulonglong, const QVariantMap &)
{
    if (session_.isEmpty() || session.path() != session_ || !bound_.contains(shortcutId))
        return;
    for (const auto &[token, shortcut] : registrations_) {
        if (shortcut.id == shortcutId) {
            const HotKeyEvent event{shortcut.identity};
            handlers_.dispatch(&event);
            return;
        }
    }
}

// Away, not gone for good: a restarted portal takes the same shortcuts again. The old
// session went with the old portal, so nothing is closed.
void PortalHotKeys::onPortalGone()
{
    if (!usable_ || away_)
        return;
    qCDebug(desktopLog) << "the portal left the bus; waiting for it to return";
    away_ = true;
    if (!session_.isEmpty())
        staleSession_ = session_;
    probing_ = false;
    stopListeningForResponse();
    stopListeningForClosed();
    inFlight_ = Request::none;
    session_.clear();
    bound_.clear();
    assigned_.clear();
    sessionEverBound_ = false;
    notifyBindings();
}

void PortalHotKeys::onPortalBack()
{
    if (!usable_ || !away_)
        return;
    qCDebug(desktopLog) << "the portal is back on the bus";
    away_ = false;
    // WORKAROUND: KDE Plasma 5.27: the KDE backend keeps the session of a portal that has
    // gone, and refuses a new one by the same name; it is closed there first. The bus
    // delivers this before anything the new portal passes on.
    if (!staleSession_.isEmpty()) {
        bus_.send(QDBusMessage::createMethodCall(kdeBackend, staleSession_,
                                                 dbus::portal::backendSessionInterface,
                                                 QStringLiteral("Close")));
        staleSession_.clear();
    }
    askVersion();
    notifyBindings();
}

void PortalHotKeys::onBackendBack()
{
    if (!usable_ || away_ || probing_ || session_.isEmpty())
        return;
    qCDebug(desktopLog) << "the portal's KDE backend is back; binding again";
    stopListeningForResponse();
    inFlight_ = Request::none;
    closeSession();
    sync();
}

void PortalHotKeys::portalLost()
{
    onPortalGone();
    QDBusMessage ask = QDBusMessage::createMethodCall(
        dbus::bus::service, dbus::bus::path, dbus::bus::interface, QStringLiteral("NameHasOwner"));
    ask << dbus::portal::service;
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *answer) {
                answer->deleteLater();
                const QDBusPendingReply<bool> owned = *answer;
                if (owned.isValid() && owned.value())
                    onPortalBack();
            });
}

void PortalHotKeys::closeSession()
{
    stopListeningForClosed();
    if (!session_.isEmpty()) {
        // No answer is awaited: a session that is gone already is as good as closed.
        bus_.send(QDBusMessage::createMethodCall(dbus::portal::service, session_, sessionInterface,
                                                 QStringLiteral("Close")));
    }
    const bool hadSession = !session_.isEmpty();
    session_.clear();
    bound_.clear();
    assigned_.clear();
    sessionEverBound_ = false;
    if (hadSession)
        notifyBindings();
}

// The portal will not hold our shortcuts: no presses arrive, and later registrations
// answer cannotRegister.
void PortalHotKeys::fail()
{
    stopListeningForResponse();
    inFlight_ = Request::none;
    closeSession();
    usable_ = false;
    notifyBindings();
}

std::unique_ptr<HotKeyService> makePortalHotKeys(const KeyboardLayout &layout)
{
    // Whether the portal is there is learnt later: the backend then turns unavailable.
    auto service = std::make_unique<PortalHotKeys>(QDBusConnection::sessionBus(), layout);
    if (!service->offersShortcuts())
        return nullptr;
    return service;
}

} // namespace platform
