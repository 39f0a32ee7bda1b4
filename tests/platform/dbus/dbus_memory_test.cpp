// Huge arguments from a caller on the session bus, to every object the real nuvel offers
// there: each call is answered, what is beyond the interfaces' bounds is refused, and the
// memory the messages took goes back to the system.
#include "platform/BuildInfo.h"
#include "support/NuvelProcess.h"
#include "support/StandInWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace apptest;

const QString service = QString::fromUtf8(platform::build::appId);
const QString applicationPath = u'/' + QString(service).replace(u'.', u'/');
const QString application = QStringLiteral("org.freedesktop.Application");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString limitsExceeded = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
const QString unknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");

// What the kernel counts as the process's resident memory, in kB.
std::optional<qint64> residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QFile::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return std::nullopt;
}

#ifdef NUVEL_SANITIZED
// The sanitizers' allocator holds freed memory back on purpose, and grows by it: the
// calls are still made and answered, their memory is not measured.
constexpr bool measured = false;
#else
constexpr bool measured = true;
#endif

QVariant variant(const QVariant &value)
{
    return QVariant::fromValue(QDBusVariant(value));
}

struct Call {
    const char *name;
    QDBusMessage message;
    // The error a huge round is answered with; none for a plain reply.
    QString refusal;
};

// Every way into Nuvel's objects that carries a caller's data, each about `bytes` long:
// as one long text, and as many short pieces.
std::vector<Call> calls(const QString &item, qsizetype bytes)
{
    const QString text(bytes, u'x');
    constexpr qsizetype piece = 100;
    QStringList longUris, manyUris;
    QVariantMap manyEntries;
    QVariantList manyParameters;
    for (qsizetype sent = 0; sent < bytes; sent += 1024 * 1024)
        longUris << QStringLiteral("file:///") + QString(std::min<qsizetype>(bytes, 1 << 20), u'u');
    for (qsizetype sent = 0; sent < bytes; sent += piece) {
        manyUris << QStringLiteral("file:///%1").arg(sent, piece - 8, 10, QLatin1Char('0'));
        manyEntries.insert(QStringLiteral("k%1").arg(sent, piece / 2, 10, QLatin1Char('0')),
                           variant(QString(piece / 2, u'v')));
        manyParameters << variant(QString(piece - 16, u'p'));
    }
    const QVariantMap longData{{QStringLiteral("desktop-startup-id"), variant(text)}};
    // Complex values, which the bus binding leaves unread until asked.
    const QVariantMap nestedData{{QStringLiteral("nested"), variant(manyParameters)}};
    const QVariant none = QVariant::fromValue(QVariantList());
    const QVariant noData = QVariant::fromValue(QVariantMap());
    const QString action = QStringLiteral("none");

    const auto app = [&](const QString &method, const QVariantList &arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, applicationPath, application, method);
        message.setArguments(arguments);
        return message;
    };
    const auto sni = [&](const QString &interface, const QString &method,
                         const QVariantList &arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            item, QStringLiteral("/StatusNotifierItem"), interface, method);
        message.setArguments(arguments);
        return message;
    };
    const auto data = [](const QVariantMap &map) { return QVariant::fromValue(map); };
    const auto list = [](const QVariantList &values) { return QVariant::fromValue(values); };
    return {
        {"Activate, one long platform value", app("Activate", {data(longData)}), limitsExceeded},
        {"Activate, many platform entries", app("Activate", {data(manyEntries)}), limitsExceeded},
        {"Activate, nested platform values", app("Activate", {data(nestedData)}), limitsExceeded},
        {"Open, long addresses", app("Open", {longUris, noData}), limitsExceeded},
        {"Open, many addresses", app("Open", {manyUris, noData}), limitsExceeded},
        {"Open, long platform value", app("Open", {QStringList{"file:///tmp"}, data(longData)}),
         limitsExceeded},
        {"ActivateAction, long name", app("ActivateAction", {text, none, noData}), limitsExceeded},
        {"ActivateAction, one long parameter",
         app("ActivateAction", {action, list({variant(text)}), noData}), limitsExceeded},
        {"ActivateAction, many parameters",
         app("ActivateAction", {action, list(manyParameters), noData}), limitsExceeded},
        {"ActivateAction, nested platform values",
         app("ActivateAction", {action, none, data(nestedData)}), limitsExceeded},
        {"an unknown method of the application", app("Quit", {manyUris}), unknownMethod},
        // Refused by the bus binding in its own thread; what is left goes back with the
        // next call to one of Nuvel's objects.
        {"an object Nuvel does not offer",
         QDBusMessage::createMethodCall(service, QStringLiteral("/nowhere"), application,
                                        QStringLiteral("Activate"))
             << text,
         QStringLiteral("org.freedesktop.DBus.Error.UnknownObject")},
        {"the item's Scroll", sni(itemInterface, "Scroll", {0, text}), limitsExceeded},
        {"the item's ProvideXdgActivationToken",
         sni(itemInterface, "ProvideXdgActivationToken", {text}), limitsExceeded},
        {"the item's Activate with a text too many", sni(itemInterface, "Activate", {0, 0, text}),
         unknownMethod},
        {"setting the item's title",
         sni(properties, "Set", {itemInterface, "Title", variant(text)}),
         QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly")},
        {"reading a property with a long name", sni(properties, "Get", {itemInterface, text}),
         QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty")},
        {"reading the properties of a long interface name", sni(properties, "GetAll", {text}),
         QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface")},
    };
}

} // namespace

TEST(DBusMemory, HugeArgumentsAreAnsweredAndTheirMemoryGoesBack)
{
    StandInWatcher watcher;
    ASSERT_TRUE(watcher.ready());
    QTemporaryDir home;
    Nuvel nuvel(launchEnvironment(home.filePath("config"), "en_US.UTF-8"), {});
    ASSERT_TRUE(eventually([&] { return watcher.items().size() == 1; }));
    const QString item = watcher.items().front().section(u'/', 0, 0);
    const qint64 pid = nuvel.process().processId();
    QDBusConnection bus = QDBusConnection::sessionBus();

    // Small arguments, within every bound, take the same ways first: whatever Nuvel makes
    // once on the way (the window Activate shows) is there before the measuring starts.
    for (const Call &c : calls(item, 64)) {
        const QDBusMessage reply = bus.call(c.message, QDBus::Block, 30000);
        EXPECT_TRUE(
            reply.type() == QDBusMessage::ReplyMessage ||
            (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() != limitsExceeded))
            << c.name << ": " << reply.errorName().toStdString();
    }
    QTest::qWait(2000);
    const std::optional<qint64> before = residentKb(pid);
    ASSERT_TRUE(before);

    constexpr qsizetype huge = 16 * 1024 * 1024;
    constexpr int rounds = measured ? 4 : 1;
    constexpr qint64 fewMb = 4 * 1024;
    qint64 highest = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (const Call &c : calls(item, huge)) {
            const QDBusMessage reply = bus.call(c.message, QDBus::Block, 60000);
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.name;
            EXPECT_EQ(reply.errorName(), c.refusal) << c.name;
            highest = std::max(highest, residentKb(pid).value_or(0));
        }
        ASSERT_EQ(nuvel.process().state(), QProcess::Running);
        if (!measured)
            continue;
        // Given back within the second Nuvel waits between two trims, once it has read the
        // calls still queued for it, which on a loaded machine takes a while.
        qint64 after = 0;
        EXPECT_TRUE(eventually(
            [&] {
                after = residentKb(pid).value_or(0);
                return after - *before <= fewMb;
            },
            20000))
            << "round " << round << ": " << *before << " kB before, " << after << " kB after";
        std::printf("round %d of %d calls of %lld MB: %lld kB resident before, %lld kB after\n",
                    round, int(calls(item, 0).size()), huge >> 20, static_cast<long long>(*before),
                    static_cast<long long>(after));
    }
    std::printf("highest seen right after a call: %lld kB\n", static_cast<long long>(highest));
    // Still the same Nuvel, answering as before.
    const QDBusMessage activate =
        bus.call(QDBusMessage::createMethodCall(service, applicationPath, application,
                                                QStringLiteral("Activate"))
                     << QVariant::fromValue(QVariantMap()),
                 QDBus::Block, 30000);
    EXPECT_EQ(activate.type(), QDBusMessage::ReplyMessage) << activate.errorMessage().toStdString();
}
