#include "platform/dbus/SingleInstance.h"

#include "applicationadaptor.h"
#include "platform/dbus/BusNames.h"
#include "platform/dbus/CallLimits.h"
#include "platform/qt/DesktopLog.h"
#include "platform/qt/FreedMemory.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace platform {

namespace {

constexpr int forwardTimeoutMs = 5000;
// Long enough for the bus to start Nuvel on a slow or busy machine.
constexpr int startTimeoutMs = 60000;

} // namespace

SingleInstance::SingleInstance(QString appId, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , appId_(std::move(appId))
    , bus_(std::move(bus))
{
}

void SingleInstance::Activate(const QVariantMap &platformData)
{
    if (dbus::refuseOversized(*this, {{platformData, dbus::maxValueBytes}}))
        return;
    emit activateRequested();
}

void SingleInstance::Open(const QStringList &uris, const QVariantMap &platformData)
{
    if (dbus::refuseOversized(*this,
                              {{uris, dbus::maxValueBytes}, {platformData, dbus::maxValueBytes}}))
        return;
    emit activateRequested();
}

void SingleInstance::ActivateAction(const QString &name, const QVariantList &parameters,
                                    const QVariantMap &platformData)
{
    if (dbus::refuseOversized(*this, {{name, dbus::maxWordLength},
                                      {parameters, dbus::maxValueBytes},
                                      {platformData, dbus::maxValueBytes}}))
        return;
    if (!actions_.contains(name)) {
        // Named back only in part: the name is the caller's, of any length.
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("Nuvel has no action named \"%1\"; it has: %2")
                           .arg(name.left(64), actions_.join(u", ")));
        return;
    }
    emit actionRequested(name);
}

SingleInstance::~SingleInstance()
{
    if (owner_)
        bus_.unregisterService(appId_);
}

QString SingleInstance::objectPath() const
{
    return u'/' + QString(appId_).replace(u'.', u'/');
}

void SingleInstance::request()
{
    if (requested_ || !bus_.isConnected())
        return;
    requested_ = true;
    new ApplicationAdaptor(this);
    giveBackAfterBusCalls(*this);
    offered_ = bus_.registerObject(objectPath(), this);
    if (!offered_)
        return;
    // No queueing and no replacement: the first owner keeps the name.
    constexpr uint doNotQueue = 0x4;
    auto call = QDBusMessage::createMethodCall(dbus::bus::service, dbus::bus::path,
                                               dbus::bus::interface, QStringLiteral("RequestName"));
    call << appId_ << doNotQueue;
    nameRequest_ = bus_.asyncCall(call);
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!bus_.isConnected()) {
        qCWarning(desktopLog).noquote()
            << "no session bus:" << bus_.lastError().message()
            << "- running without the single-instance check, so a second launch starts a"
               " second Nuvel";
        return Claim::unshared;
    }
    request();
    if (!offered_) {
        qCWarning(desktopLog).noquote() << "cannot offer" << objectPath()
                                        << "on the session bus: running without the"
                                           " single-instance check";
        return Claim::unshared;
    }
    // Usually answered by now, when the request went out before the program's pieces
    // were made.
    nameRequest_->waitForFinished();
    const QDBusPendingReply<uint> reply = *nameRequest_;
    // The bus's answers: 1 the primary owner now, 4 the owner already; 3 held by another.
    constexpr uint primaryOwner = 1, exists = 3, alreadyOwner = 4;
    owner_ = reply.isValid() && (reply.value() == primaryOwner || reply.value() == alreadyOwner);
    if (owner_) {
        qCDebug(desktopLog) << "owns" << appId_ << "on the session bus";
        return Claim::owner;
    }
    bus_.unregisterObject(objectPath());
    if (reply.isValid() && reply.value() == exists) {
        qCDebug(desktopLog) << appId_ << "is held by"
                            << bus_.interface()->serviceOwner(appId_).value();
        return Claim::anotherRuns;
    }
    // Refused outright (a bus policy, say): not the sign of another copy.
    qCWarning(desktopLog).noquote()
        << "the session bus refused the name" << appId_ << ":"
        << (reply.isError() ? reply.error().message() : QStringLiteral("no answer"))
        << "- running without the single-instance check";
    return Claim::unshared;
}

SingleInstance::Answer SingleInstance::forward(const QString &action, Start start)
{
    if (!bus_.isConnected()) {
        lastError_ = QStringLiteral("no session bus: ") + bus_.lastError().message();
        return Answer::failed;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        appId_, objectPath(), dbus::application::interface,
        action.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("ActivateAction"));
    if (action.isEmpty())
        call << QVariantMap();
    else
        call << action << QVariant::fromValue(QVariantList()) << QVariantMap();
    call.setAutoStartService(start == Start::ifNeeded);
    const QDBusMessage reply =
        bus_.call(call, QDBus::Block, start == Start::ifNeeded ? startTimeoutMs : forwardTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        lastError_.clear();
        return Answer::taken;
    }
    lastError_ = reply.errorMessage();
    // ServiceUnknown: nothing installed to start (or starting not allowed); NameHasNoOwner:
    // the bus was told not to start anything.
    if (reply.errorName() == QDBusError::errorString(QDBusError::ServiceUnknown) ||
        reply.errorName() == dbus::bus::nameHasNoOwnerError)
        return Answer::noneRuns;
    // The caller says so, in its own words.
    return Answer::failed;
}

void registerBusTypes()
{
    qRegisterMetaType<QDBusMessage>();
    qRegisterMetaType<QDBusError>();
}

} // namespace platform
