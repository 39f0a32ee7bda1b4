#pragma once

#include "platform/Desktop.h"
#include "platform/linux/DesktopKind.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace platform {

// Languages from the locale environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); the
// colour scheme, the interface font's family and the accessibility preferences from the
// desktop's own sources: the XDG desktop portal where one runs on the session bus, with
// only the keys of the desktop XDG_CURRENT_DESKTOP names trusted, Plasma's kdeglobals on
// KDE and xfconf's xsettings on xfce.
class LinuxDesktop final : public Desktop {
    Q_OBJECT
public:
    explicit LinuxDesktop(QObject *parent = nullptr);
    LinuxDesktop(const QDBusConnection &bus, DesktopKind kind, QObject *parent = nullptr);

    QStringList preferredLanguages() const override;
    bool prefersDark() const override;
    bool animationsEnabled() const override;
    bool prefersHighContrast() const override;
    std::optional<QString> versionText() const override;

private slots:
    void onKdeGlobalsChanged(const QDBusMessage &message);

private:
    // Subscribes and reads the current settings.
    void listen();
    void use(const QString &group, const QString &key, const QVariant &value);
    void readKdeGlobals();
    void setKdeAnimationFactor(const QString &factor);
    void setDark(bool dark);
    // Emits accessibilityChanged when the combined preferences changed.
    void updateAccessibility();

    QDBusConnection bus_;
    const DesktopKind kind_;
    bool dark_ = false;
    // Each source on its own; less motion or more contrast wins wherever it is asked.
    bool reducedMotion_ = false; // the portal's own key
    bool gnomeAnimationsOff_ = false;
    bool kdeAnimationsOff_ = false;
    bool contrastHigh_ = false; // the portal's own key
    bool gnomeHighContrast_ = false;
    bool animations_ = true;
    bool highContrast_ = false;
};

} // namespace platform
