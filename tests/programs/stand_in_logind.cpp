// A stand-in for the few calls of systemd-logind's manager that a screen saver's session
// helper makes at its start (xscreensaver-systemd takes a delay lock on sleep), written
// from logind's published interface: it owns org.freedesktop.login1 on the session bus,
// whose address the helper is given as its system bus. Manager.Inhibit answers with one
// end of a pipe, held until the caller closes it. Prints "ready"; ends when stdin closes.
#include "platform/dbus/BusNames.h"
#include "programs/ServeUntilInputCloses.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

const QString managerPath = platform::dbus::login1::path;
const QString managerInterface = platform::dbus::login1::managerInterface;

class StandInLogind final : public QDBusVirtualObject {
public:
    explicit StandInLogind(QDBusConnection bus)
        : bus_(std::move(bus))
    {
    }
    ~StandInLogind() override
    {
        for (const int end : held_)
            ::close(end);
    }

    QString introspect(const QString &path) const override
    {
        if (path != managerPath)
            return {};
        return QStringLiteral(
            "<interface name=\"org.freedesktop.login1.Manager\">"
            "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"h\" direction=\"out\"/>"
            "</method><signal name=\"PrepareForSleep\"><arg type=\"b\"/>"
            "</signal></interface>");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.path() != managerPath || message.interface() != managerInterface ||
            message.member() != QStringLiteral("Inhibit") || message.arguments().size() != 4)
            return false;
        int ends[2];
        if (::pipe(ends) != 0) {
            bus_.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("no pipe")));
            return true;
        }
        held_.push_back(ends[0]);
        // The reply holds its own copy of the descriptor.
        const QDBusUnixFileDescriptor lock(ends[1]);
        ::close(ends[1]);
        bus_.send(message.createReply(QVariant::fromValue(lock)));
        return true;
    }

private:
    QDBusConnection bus_;
    std::vector<int> held_;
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
    StandInLogind logind(bus);
    if (!bus.registerVirtualObject(managerPath, &logind) ||
        !bus.registerService(platform::dbus::login1::service)) {
        std::fputs("logind's name or path taken\n", stderr);
        return 2;
    }
    return serveUntilInputCloses(app);
}
