#pragma once

#include "platform/Desktop.h"

#include <QDBusVariant>

namespace platform {

// Languages from the locale environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and the
// colour scheme from the XDG desktop portal, when one runs on the session bus.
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
    void readColorScheme();
    void setDark(bool dark);

    bool dark_ = false;
};

} // namespace platform
