// A stand-in desktop portal for the global-shortcut and idle tests, written from the
// published descriptions of org.freedesktop.portal.GlobalShortcuts and
// org.freedesktop.portal.Inhibit. It owns
// org.freedesktop.portal.Desktop on the session bus, prints "ready" and serves until
// stdin closes.
//
// Portal side: CreateSession, BindShortcuts and ListShortcuts answer with a request path
// (/org/freedesktop/portal/desktop/request/SENDER/TOKEN) and then a Response signal on
// it; sessions live at .../session/SENDER/TOKEN and answer Close; `version` reads 2.
// BindShortcuts' answer lists each shortcut with its preferred trigger, LOGO written
// Meta, as the trigger_description, unless told to leave keys for the user to assign: then it lists
// nothing and ListShortcuts lists them without keys, as some desktops do.
// Inhibit answers with a request path at once and holds the inhibition until the request
// is closed or its caller leaves the bus.
//
// Test side (interface org.nuvel.test.StandInPortal on /org/freedesktop/portal/desktop):
//   Calls() → as                 what the portal was asked, one line per call:
//                                "CreateSession", "BindShortcuts SESSION ID=TRIGGER...",
//                                "Close SESSION", "Inhibit FLAGS REASON REQUEST",
//                                "CloseRequest REQUEST", "Dropped REQUEST" (its caller
//                                left the bus)
//   Sessions() → as              the open sessions
//   Activate(o session, s id)    emits Activated (and Deactivated) for them
//   CloseSession(o session)      closes the session from the portal's side (Closed)
//   Refuse(u response)           later requests answer with this response code
//   RefuseBind(u response)       the next BindShortcuts answers with this response code
//   LeaveKeysUnassigned()        later binds assign no keys ("ListShortcuts SESSION" is
//                                then recorded too when asked)
//   Assign(o session, s id, s description)
//                                the user assigned keys: ShortcutsChanged for them
#include "platform/dbus/BusNames.h"
#include "programs/ServeUntilInputCloses.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QMap>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <set>
#include <unistd.h>
#include <utility>

namespace {

const QString &root = platform::dbus::portal::path;
const QString &shortcutsInterface = platform::dbus::portal::globalShortcutsInterface;
using platform::dbus::portal::inhibitInterface;
using platform::dbus::portal::requestInterface;
using platform::dbus::portal::sessionInterface;
const QString controlInterface = QStringLiteral("org.nuvel.test.StandInPortal");

using Shortcuts = QMap<QString, QString>; // id → trigger description

} // namespace

// One entry of a(sa{sv}).
struct Entry {
    // The shortcut's id, the key under which bindings are stored; whatever else is said about the
    // shortcut goes into the properties.
    QString id;
    QVariantMap properties;
};
// Has to stand at global scope, which is why Entry and its operators are outside the unnamed
// namespaces. QVariant::fromValue then carries lists of entries into messages.
Q_DECLARE_METATYPE(Entry)

QDBusArgument &operator<<(QDBusArgument &argument, const Entry &entry)
{
    // The structure brackets make id and properties one (sa{sv}) value; without them they would be
    // marshalled as two separate values and the array's signature would not match.
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

// Registering the type with QtDBus needs a reading operator as well as a writing one, although
// BindShortcuts takes its incoming array apart by hand.
const QDBusArgument &operator>>(const QDBusArgument &argument, Entry &entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

namespace {

class StandInPortal final : public QDBusVirtualObject {
public:
    explicit StandInPortal(QDBusConnection bus)
        : bus_(std::move(bus))
        , callers_(QString(), bus_, QDBusServiceWatcher::WatchForUnregistration)
    {
        QObject::connect(&callers_, &QDBusServiceWatcher::serviceUnregistered,
                         [this](const QString &caller) { callerLeft(caller); });
    }

    QString introspect(const QString &path) const override
    {
        if (path == root) {
            return QStringLiteral(
                "<interface name=\"org.freedesktop.portal.GlobalShortcuts\">"
                "<method name=\"CreateSession\"><arg type=\"a{sv}\" direction=\"in\"/>"
                "<arg type=\"o\" direction=\"out\"/></method>"
                "<method name=\"BindShortcuts\"><arg type=\"o\" direction=\"in\"/>"
                "<arg type=\"a(sa{sv})\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"o\" direction=\"out\"/></method>"
                "<method name=\"ListShortcuts\"><arg type=\"o\" direction=\"in\"/>"
                "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"o\" direction=\"out\"/>"
                "</method>"
                "<signal name=\"Activated\"><arg type=\"o\"/><arg type=\"s\"/><arg type=\"t\"/>"
                "<arg type=\"a{sv}\"/></signal>"
                "<signal name=\"ShortcutsChanged\"><arg type=\"o\"/><arg type=\"a(sa{sv})\"/>"
                "</signal>"
                "<property name=\"version\" type=\"u\" access=\"read\"/>"
                "</interface><interface name=\"org.freedesktop.portal.Inhibit\">"
                "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"u\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
                "<arg type=\"o\" direction=\"out\"/></method></interface>");
        }
        if (inhibitions_.contains(path)) {
            return QStringLiteral("<interface name=\"org.freedesktop.portal.Request\">"
                                  "<method name=\"Close\"/></interface>");
        }
        if (sessions_.contains(path)) {
            return QStringLiteral("<interface name=\"org.freedesktop.portal.Session\">"
                                  "<method name=\"Close\"/><signal name=\"Closed\">"
                                  "<arg type=\"a{sv}\"/></signal></interface>");
        }
        return {};
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        const QString member = message.member();
        const QString interface = message.interface();
        const QList<QVariant> args = message.arguments();
        if (message.path() != root) {
            if (interface == sessionInterface && member == QStringLiteral("Close") &&
                sessions_.erase(message.path()) > 0) {
                calls_ << QStringLiteral("Close ") + message.path();
                reply(message, {});
                return true;
            }
            if (interface == requestInterface && member == QStringLiteral("Close") &&
                inhibitions_.remove(message.path()) > 0) {
                calls_ << QStringLiteral("CloseRequest ") + message.path();
                reply(message, {});
                return true;
            }
            return false;
        }
        if (interface == platform::dbus::bus::properties && member == QStringLiteral("Get") &&
            args.size() == 2 && args[0].toString() == shortcutsInterface &&
            args[1].toString() == QStringLiteral("version")) {
            reply(message, {QVariant::fromValue(QDBusVariant(uint(2)))});
            return true;
        }
        if (interface == shortcutsInterface && member == QStringLiteral("CreateSession") &&
            args.size() == 1) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args[0]);
            calls_ << QStringLiteral("CreateSession");
            const QString session =
                handle(message, QStringLiteral("session"),
                       options.value(QStringLiteral("session_handle_token")).toString());
            const QString request = answer(message, options);
            if (refusal_ == 0)
                sessions_.insert(session);
            respond(request, QVariantMap{{QStringLiteral("session_handle"), session}});
            return true;
        }
        if (interface == shortcutsInterface && member == QStringLiteral("BindShortcuts") &&
            args.size() == 4) {
            const QString session = args[0].value<QDBusObjectPath>().path();
            QStringList call{QStringLiteral("BindShortcuts"), session};
            Shortcuts bound;
            const QDBusArgument shortcuts = args[1].value<QDBusArgument>();
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                QString id;
                QVariantMap properties;
                shortcuts.beginStructure();
                shortcuts >> id >> properties;
                shortcuts.endStructure();
                const QString trigger =
                    properties.value(QStringLiteral("preferred_trigger")).toString();
                call << id + u'=' + trigger;
                bound[id] = assignKeys_ ? described(trigger) : QString();
            }
            shortcuts.endArray();
            calls_ << call.join(u' ');
            if (!sessions_.contains(session)) {
                bus_.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                   QStringLiteral("No such session")));
                return true;
            }
            const QString request = answer(message, qdbus_cast<QVariantMap>(args[3]));
            if (bindRefusal_ != 0) {
                respond(request, {}, std::exchange(bindRefusal_, 0));
                return true;
            }
            bound_[session] = bound;
            respond(request,
                    {{QStringLiteral("shortcuts"), QVariant::fromValue(list(bound, assignKeys_))}});
            return true;
        }
        if (interface == shortcutsInterface && member == QStringLiteral("ListShortcuts") &&
            args.size() == 2) {
            const QString session = args[0].value<QDBusObjectPath>().path();
            calls_ << QStringLiteral("ListShortcuts ") + session;
            const QString request = answer(message, qdbus_cast<QVariantMap>(args[1]));
            respond(request, {{QStringLiteral("shortcuts"),
                               QVariant::fromValue(list(bound_.value(session), true))}});
            return true;
        }
        if (interface == inhibitInterface && member == QStringLiteral("Inhibit") &&
            args.size() == 3) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args[2]);
            QString token = options.value(QStringLiteral("handle_token")).toString();
            if (token.isEmpty())
                token = QStringLiteral("inhibit%1").arg(++inhibitionsMade_);
            const QString request = handle(message, QStringLiteral("request"), token);
            calls_ << QStringLiteral("Inhibit %1 %2 %3")
                          .arg(args[1].toUInt())
                          .arg(options.value(QStringLiteral("reason")).toString(), request);
            inhibitions_.insert(request, message.service());
            callers_.addWatchedService(message.service());
            reply(message, {QVariant::fromValue(QDBusObjectPath(request))});
            return true;
        }
        if (interface != controlInterface)
            return false;
        if (member == QStringLiteral("Calls")) {
            reply(message, {calls_});
        } else if (member == QStringLiteral("Sessions")) {
            reply(message, {QStringList(sessions_.begin(), sessions_.end())});
        } else if (member == QStringLiteral("Activate") && args.size() == 2) {
            const auto session = qvariant_cast<QDBusObjectPath>(args[0]);
            const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch());
            for (const QString &name :
                 {QStringLiteral("Activated"), QStringLiteral("Deactivated")}) {
                QDBusMessage signal = QDBusMessage::createSignal(root, shortcutsInterface, name);
                signal << QVariant::fromValue(session) << args[1].toString()
                       << QVariant::fromValue(now) << QVariantMap();
                bus_.send(signal);
            }
            reply(message, {});
        } else if (member == QStringLiteral("CloseSession") && args.size() == 1) {
            const QString session = qvariant_cast<QDBusObjectPath>(args[0]).path();
            sessions_.erase(session);
            bus_.send(
                QDBusMessage::createSignal(session, sessionInterface, QStringLiteral("Closed"))
                << QVariantMap());
            reply(message, {});
        } else if (member == QStringLiteral("Refuse") && args.size() == 1) {
            refusal_ = args[0].toUInt();
            reply(message, {});
        } else if (member == QStringLiteral("RefuseBind") && args.size() == 1) {
            bindRefusal_ = args[0].toUInt();
            reply(message, {});
        } else if (member == QStringLiteral("LeaveKeysUnassigned")) {
            assignKeys_ = false;
            reply(message, {});
        } else if (member == QStringLiteral("Assign") && args.size() == 3) {
            const auto session = qvariant_cast<QDBusObjectPath>(args[0]);
            const Shortcuts changed{{args[1].toString(), args[2].toString()}};
            bound_[session.path()][args[1].toString()] = args[2].toString();
            QDBusMessage signal = QDBusMessage::createSignal(root, shortcutsInterface,
                                                             QStringLiteral("ShortcutsChanged"));
            signal << QVariant::fromValue(session) << QVariant::fromValue(list(changed, true));
            bus_.send(signal);
            reply(message, {});
        } else {
            return false;
        }
        return true;
    }

private:
    // A caller that leaves the bus leaves no inhibition behind.
    void callerLeft(const QString &caller)
    {
        for (auto it = inhibitions_.begin(); it != inhibitions_.end();) {
            if (it.value() == caller) {
                calls_ << QStringLiteral("Dropped ") + it.key();
                it = inhibitions_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // SENDER as the portal writes it in handles: the unique name without ':' and with
    // '.' as '_'.
    static QString handle(const QDBusMessage &message, const QString &kind, const QString &token)
    {
        // A caller ":1.42" with token "t1" gets ".../session/1_42/t1": the colon is cut off and
        // the dot replaced, since neither may appear in an object path. A client can thus work out
        // its path before the reply arrives.
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        return root + u'/' + kind + u'/' + sender + u'/' + token;
    }

    // Replies with the request's path at once; the response follows as a signal.
    QString answer(const QDBusMessage &message, const QVariantMap &options)
    {
        const QString request = handle(message, QStringLiteral("request"),
                                       options.value(QStringLiteral("handle_token")).toString());
        // Must be sent as an object path, the type declared for the method's result. Callers go on
        // to respond() with the returned path, which names the object the Response comes from.
        reply(message, {QVariant::fromValue(QDBusObjectPath(request))});
        return request;
    }

    // How this portal describes a trigger to the user: "LOGO+y" is "Meta+y".
    static QString described(QString trigger)
    {
        return trigger.replace(QStringLiteral("LOGO"), QStringLiteral("Meta"));
    }

    // The a(sa{sv}) of the portal's answers; with `listed` false, an empty list.
    static QList<Entry> list(const Shortcuts &shortcuts, bool listed)
    {
        QList<Entry> entries;
        // The flag is part of the loop condition, so false ends it before the first entry. Entries
        // come in order of id, because QMap iterates by key.
        for (auto it = shortcuts.begin(); listed && it != shortcuts.end(); ++it) {
            entries.append({it.key(),
                            {{QStringLiteral("description"), QStringLiteral("Start a breath")},
                             {QStringLiteral("trigger_description"), it.value()}}});
        }
        return entries;
    }

    void respond(const QString &request, const QVariantMap &results, uint refusal = 0)
    {
        const uint code = refusal != 0 ? refusal : refusal_;
        QTimer::singleShot(0, [this, request, code, results] {
            QDBusMessage signal =
                QDBusMessage::createSignal(request, requestInterface, QStringLiteral("Response"));
            signal << code << (code == 0 ? results : QVariantMap());
            bus_.send(signal);
        });
    }

    void reply(const QDBusMessage &message, const QList<QVariant> &values)
    {
        // Methods without a result still need this empty reply, or the caller would wait until its
        // call times out.
        QDBusMessage answer = message.createReply();
        answer.setArguments(values);
        bus_.send(answer);
    }

    QDBusConnection bus_;
    QStringList calls_;
    std::set<QString> sessions_;
    QMap<QString, Shortcuts> bound_; // by session
    uint refusal_ = 0;
    uint bindRefusal_ = 0;
    bool assignKeys_ = true;
    QMap<QString, QString> inhibitions_; // request → its caller
    int inhibitionsMade_ = 0;
    QDBusServiceWatcher callers_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fputs("no session bus\n", stderr);
        return 2;
    }
    qDBusRegisterMetaType<Entry>();
    qDBusRegisterMetaType<QList<Entry>>();
    StandInPortal portal(bus);
    if (!bus.registerVirtualObject(root, &portal, QDBusConnection::SubPath) ||
        !bus.registerService(platform::dbus::portal::service)) {
        std::fputs("portal name or path taken\n", stderr);
        return 2;
    }
    return serveUntilInputCloses(app);
}
