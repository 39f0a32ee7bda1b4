#pragma once

#include "platform/LoginItems.h"

#include <QString>

namespace platform {

// The XDG autostart entry $XDG_CONFIG_HOME/autostart/<app id>.desktop. Registered means
// the file exists and the user has not disabled it in the desktop's settings.
class XdgAutostart final : public LoginItems {
public:
    // executable: the program the entry starts (by default the running one).
    explicit XdgAutostart(QString executable = QString(), QString path = defaultPath());

    static QString defaultPath();
    QString path() const { return path_; }

    bool registerApp() override;
    bool unregisterApp() override;
    Status status() const override;
    QString folder() const override;

    // The Exec= value that starts exactly `program`, quoted and escaped by the
    // Desktop Entry rules.
    static QString execValue(const QString &program);

private:
    QString executable_;
    QString path_;
};

} // namespace platform
