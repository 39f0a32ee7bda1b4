#pragma once

#include "platform/Desktop.h"

#include <QDBusVariant>
#include <functional>

namespace platform {

// Languages from the locale environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); the
// colour scheme, and on GNOME the interface font's family, from the XDG desktop portal
// when one runs on the session bus.
class LinuxDesktop final : public Desktop {
    Q_OBJECT
public:
    explicit LinuxDesktop(QObject *parent = nullptr);

    QStringList preferredLanguages() const override;
    bool prefersDark() const override;
    std::optional<QString> versionText() const override;

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    // Listens for the portal's changes and reads its current settings.
    void listen();
    // Reads one of the portal's settings and hands its value to `use` when it comes.
    void read(const QString &group, const QString &key, std::function<void(const QVariant &)> use);
    void setDark(bool dark);

    bool dark_ = false;
};

} // namespace platform
