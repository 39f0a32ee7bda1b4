#include "platform/SingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace platform {

namespace {

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
constexpr int forwardTimeoutMs = 5000;

// The freedesktop application interface, as desktops and `gapplication` speak it.
class ApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance *instance)
        : QDBusAbstractAdaptor(instance)
        , instance_(instance)
    {
    }

public slots:
    void Activate(const QVariantMap &) { emit instance_->activateRequested(); }
    // What was to be opened is dropped: this only activates.
    void Open(const QStringList &, const QVariantMap &) { emit instance_->activateRequested(); }
    void ActivateAction(const QString &name, const QVariantList &, const QVariantMap &)
    {
        // The name goes on as it came from the bus, unchecked; receivers of the signal must cope
        // with names they don't know.
        emit instance_->actionRequested(name);
    }

private:
    SingleInstance *instance_;
};

} // namespace

SingleInstance::SingleInstance(QString appId, QObject *parent)
    : QObject(parent)
    , appId_(std::move(appId))
{
}

SingleInstance::~SingleInstance()
{
    if (owner_)
        QDBusConnection::sessionBus().unregisterService(appId_);
}

QString SingleInstance::objectPath() const
{
    // An id "org.example.App" gives "/org/example/App". replace() changes its string in place,
    // hence the copy of appId_.
    return u'/' + QString(appId_).replace(u'.', u'/');
}

bool SingleInstance::claim()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    new ApplicationAdaptor(this);
    if (!bus.registerObject(objectPath(), this))
        return true;
    // No queueing and no replacement: the first owner keeps the name.
    const auto reply =
        bus.interface()->registerService(appId_, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    owner_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!owner_)
        bus.unregisterObject(objectPath());
    return owner_;
}

bool SingleInstance::forwardActivate()
{
    auto call = QDBusMessage::createMethodCall(appId_, objectPath(), applicationInterface,
                                               QStringLiteral("Activate"));
    call << QVariantMap();
    return QDBusConnection::sessionBus().call(call, QDBus::Block, forwardTimeoutMs).type() ==
           QDBusMessage::ReplyMessage;
}

bool SingleInstance::forwardAction(const QString &action)
{
    auto call = QDBusMessage::createMethodCall(appId_, objectPath(), applicationInterface,
                                               QStringLiteral("ActivateAction"));
    call << action << QVariant::fromValue(QVariantList()) << QVariantMap();
    return QDBusConnection::sessionBus().call(call, QDBus::Block, forwardTimeoutMs).type() ==
           QDBusMessage::ReplyMessage;
}

} // namespace platform

#include "SingleInstance.moc"
