#pragma once

#include "platform/dbus/BusNames.h"
#include "support/SignalProcess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStringList>
#include <csignal>
#include <gtest/gtest.h>

// The stand-in portal (tests/programs/stand_in_portal.cpp) on the session bus.
class StandInPortal {
public:
    bool start()
    {
        process_.start(QStringLiteral(NUVEL_TEST_PROGRAMS_DIR "/stand_in_portal"), {});
        return process_.waitForReadyRead(5000) &&
               process_.readAllStandardOutput().startsWith("ready");
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(1000);
    }
    ~StandInPortal()
    {
        resume();
        stop();
    }
    // A portal that is busy (or being started): it holds its name but answers nothing
    // until resumed.
    void pause() { signalProcess(process_, SIGSTOP); }
    void resume() { signalProcess(process_, SIGCONT); }

    QStringList calls() { return call(QStringLiteral("Calls")).value(0).toStringList(); }
    QStringList sessions() { return call(QStringLiteral("Sessions")).value(0).toStringList(); }
    void activate(const QString &session, const QString &id)
    {
        call(QStringLiteral("Activate"), {QVariant::fromValue(QDBusObjectPath(session)), id});
    }
    void closeSession(const QString &session)
    {
        call(QStringLiteral("CloseSession"), {QVariant::fromValue(QDBusObjectPath(session))});
    }
    void refuse(uint response) { call(QStringLiteral("Refuse"), {response}); }
    // The next bind is refused (1: the user cancelled, 2: the portal said no).
    void refuseBind(uint response) { call(QStringLiteral("RefuseBind"), {response}); }
    // Binds are taken on without keys, for the user to assign later.
    void leaveKeysUnassigned() { call(QStringLiteral("LeaveKeysUnassigned")); }
    // The user assigned keys to a bound shortcut: ShortcutsChanged.
    void assign(const QString &session, const QString &id, const QString &description)
    {
        call(QStringLiteral("Assign"),
             {QVariant::fromValue(QDBusObjectPath(session)), id, description});
    }

private:
    QList<QVariant> call(const QString &method, const QList<QVariant> &args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            platform::dbus::portal::service, platform::dbus::portal::path,
            QStringLiteral("org.nuvel.test.StandInPortal"), method);
        message.setArguments(args);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method.toStdString();
        return reply.arguments();
    }

    QProcess process_;
};
