#pragma once

// Who runs a private desktop's programs: the user running the tests, or for a desktop that
// refuses root (sway) an unprivileged one: "nobody" when the tests run as root, as in CI.
// Folders the desktop needs are handed over to that user, and its programs are started
// through setpriv.

#include <QString>
#include <QStringList>
#include <pwd.h>
#include <unistd.h>

class SessionUser {
public:
    // The user running the tests.
    SessionUser() = default;
    static SessionUser unprivileged()
    {
        SessionUser user;
        if (::geteuid() != 0)
            return user;
        user.switching_ = true;
        if (const passwd *nobody = ::getpwnam("nobody")) {
            user.uid_ = nobody->pw_uid;
            user.gid_ = nobody->pw_gid;
        }
        return user;
    }
    bool valid() const { return !switching_ || uid_ != 0; }

    // `command` as this user runs it; setpriv execs the program, so the process id stays.
    QStringList command(const QStringList &command) const
    {
        if (!switching_)
            return command;
        return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(uid_),
                           QStringLiteral("--regid=%1").arg(gid_), QStringLiteral("--clear-groups"),
                           QStringLiteral("--")} +
               command;
    }
    // Makes `path` this user's.
    bool own(const QString &path) const
    {
        return !switching_ || ::chown(path.toLocal8Bit().constData(), uid_, gid_) == 0;
    }

private:
    bool switching_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};
