#pragma once

#include <QObject>
#include <QStringList>
#include <optional>

namespace platform {

// What Nuvel reads from the desktop session it runs in.
class Desktop : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The user's preferred languages, most preferred first, as BCP 47 tags ("zh-CN").
    virtual QStringList preferredLanguages() const = 0;
    // Whether the desktop asks applications for a dark appearance.
    virtual bool prefersDark() const = 0;
    // Whether the user lets applications animate; off where they asked for less motion.
    virtual bool animationsEnabled() const { return true; }
    // Whether the user asked for high contrast.
    virtual bool prefersHighContrast() const { return false; }
    // The running version, as the build gave it; none when it is unknown.
    virtual std::optional<QString> versionText() const = 0;

signals:
    // The desktop's light/dark preference changed.
    void appearanceChanged();
    // The animation or the contrast preference changed.
    void accessibilityChanged();
};

} // namespace platform
