#include "platform/linux/LinuxDesktop.h"

#include "platform/BuildInfo.h"
#include "platform/dbus/BusNames.h"
#include "platform/dbus/WatchedSettings.h"
#include "platform/linux/DesktopFont.h"
#include "platform/linux/KdeGlobals.h"
#include "platform/qt/DesktopLog.h"

#include <QLocale>

namespace platform {

namespace {

// The settings' groups and keys, as the portal names them.
using dbus::portal::appearanceGroup;
using dbus::portal::colorSchemeKey;
using dbus::portal::contrastKey;
using dbus::portal::gnomeA11yGroup;
using dbus::portal::gnomeAnimationsKey;
using dbus::portal::gnomeFontKey;
using dbus::portal::gnomeHighContrastKey;
using dbus::portal::gnomeInterfaceGroup;
using dbus::portal::kdeGlobalsPrefix;
using dbus::portal::reducedMotionKey;
// Plasma's kdeglobals, which the KDE backend answers group by group.
const QString kdeGeneral = QStringLiteral("General");
const QString kdeFontKey = QStringLiteral("font");
const QString kdeKde = QStringLiteral("KDE");
const QString kdeAnimationKey = QStringLiteral("AnimationDurationFactor");
// xfce's font, the xsettings daemon's Gtk/FontName, kept by xfconf.
const QString xsettingsChannel = QStringLiteral("xsettings");
const QString xfceFontProperty = QStringLiteral("/Gtk/FontName");

bool isOne(const QVariant &value)
{
    return value.toUInt() == 1;
}

} // namespace

LinuxDesktop::LinuxDesktop(QObject *parent)
    : LinuxDesktop(QDBusConnection::sessionBus(),
                   desktopKindOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP")), parent)
{
}

LinuxDesktop::LinuxDesktop(const QDBusConnection &bus, DesktopKind kind, QObject *parent)
    : Desktop(parent)
    , bus_(bus)
    , kind_(kind)
{
    if (kind_ == DesktopKind::kde)
        readKdeGlobals();
    // Once the event loop runs: listening to a named service makes Qt wait on the bus for
    // the name's owner, which the start must not (the tray item goes up first).
    QMetaObject::invokeMethod(this, &LinuxDesktop::listen, Qt::QueuedConnection);
}

void LinuxDesktop::listen()
{
    QList<WatchedSettings::Key> keys{{appearanceGroup, colorSchemeKey},
                                     {appearanceGroup, contrastKey},
                                     {appearanceGroup, reducedMotionKey}};
    switch (kind_) {
    case DesktopKind::gnome:
        keys.append({gnomeInterfaceGroup, gnomeFontKey});
        break;
    case DesktopKind::kde:
        keys.append({kdeGlobalsPrefix + kdeGeneral, kdeFontKey});
        keys.append({kdeGlobalsPrefix + kdeKde, kdeAnimationKey});
        break;
    case DesktopKind::xfce:
    case DesktopKind::other:
        break;
    }
    // GNOME's accessibility keys are the ones GTK applications follow everywhere but on
    // Plasma, which has its own; where GNOME's backend is not installed they are absent.
    if (kind_ != DesktopKind::kde) {
        keys.append({gnomeInterfaceGroup, gnomeAnimationsKey});
        keys.append({gnomeA11yGroup, gnomeHighContrastKey});
    }
    auto *portal = new WatchedSettings(bus_, WatchedSettings::portal(), keys, this);
    connect(portal, &WatchedSettings::valueChanged, this, &LinuxDesktop::use);

    if (kind_ == DesktopKind::xfce) {
        auto *xfconf = new WatchedSettings(bus_, WatchedSettings::xfconf(),
                                           {{xsettingsChannel, xfceFontProperty}}, this);
        connect(xfconf, &WatchedSettings::valueChanged, this, &LinuxDesktop::use);
    }
    if (kind_ == DesktopKind::kde) {
        // WORKAROUND: KDE Plasma 5.27's portal backend passes on a new font but not a
        // new animation speed; Plasma's settings announce both as they write kdeglobals
        // (KConfig's notify), so that is heard and the file read again.
        if (!bus_.connect(QString(), dbus::kconfig::kdeGlobalsPath, dbus::kconfig::notifyInterface,
                          QStringLiteral("ConfigChanged"), this,
                          SLOT(onKdeGlobalsChanged(QDBusMessage))))
            qCDebug(desktopLog) << "not listening for kdeglobals changes";
    }
}

void LinuxDesktop::use(const QString &group, const QString &key, const QVariant &value)
{
    if (group == appearanceGroup) {
        if (key == colorSchemeKey)
            setDark(isOne(value)); // 0 no preference, 1 prefer dark, 2 prefer light
        else if (key == contrastKey)
            contrastHigh_ = isOne(value);
        else if (key == reducedMotionKey)
            reducedMotion_ = isOne(value);
    } else if (group == gnomeInterfaceGroup && key == gnomeFontKey) {
        if (value.typeId() == QMetaType::QString)
            useDesktopFontFamily(familyOfFontDescription(value.toString()));
    } else if (group == gnomeInterfaceGroup && key == gnomeAnimationsKey) {
        gnomeAnimationsOff_ = value.typeId() == QMetaType::Bool && !value.toBool();
    } else if (group == gnomeA11yGroup && key == gnomeHighContrastKey) {
        gnomeHighContrast_ = value.typeId() == QMetaType::Bool && value.toBool();
    } else if (group == kdeGlobalsPrefix + kdeGeneral && key == kdeFontKey) {
        useDesktopFontFamily(kdeGlobals::familyOfFontEntry(value.toString()));
    } else if (group == kdeGlobalsPrefix + kdeKde && key == kdeAnimationKey) {
        setKdeAnimationFactor(value.toString());
    } else if (group == xsettingsChannel && key == xfceFontProperty) {
        if (value.typeId() == QMetaType::QString)
            useDesktopFontFamily(familyOfFontDescription(value.toString()));
    }
    updateAccessibility();
}

void LinuxDesktop::readKdeGlobals()
{
    if (const auto font = kdeGlobals::read(kdeGeneral, kdeFontKey))
        useDesktopFontFamily(kdeGlobals::familyOfFontEntry(*font));
    setKdeAnimationFactor(kdeGlobals::read(kdeKde, kdeAnimationKey).value_or(QString()));
    updateAccessibility();
}

void LinuxDesktop::onKdeGlobalsChanged(const QDBusMessage &)
{
    // Which groups changed hardly matters: the two entries are read again.
    readKdeGlobals();
}

void LinuxDesktop::setKdeAnimationFactor(const QString &factor)
{
    // Plasma's animation speed slider: 0 is "instant", animations off.
    bool ok = false;
    const double value = factor.toDouble(&ok);
    kdeAnimationsOff_ = ok && value == 0;
}

QStringList LinuxDesktop::preferredLanguages() const
{
    return QLocale::system().uiLanguages();
}

bool LinuxDesktop::prefersDark() const
{
    return dark_;
}

bool LinuxDesktop::animationsEnabled() const
{
    return animations_;
}

bool LinuxDesktop::prefersHighContrast() const
{
    return highContrast_;
}

std::optional<QString> LinuxDesktop::versionText() const
{
    const QString version = QString::fromUtf8(build::version);
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

void LinuxDesktop::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    emit appearanceChanged();
}

void LinuxDesktop::updateAccessibility()
{
    const bool animations = !(reducedMotion_ || gnomeAnimationsOff_ || kdeAnimationsOff_);
    const bool highContrast = contrastHigh_ || gnomeHighContrast_;
    if (animations == animations_ && highContrast == highContrast_)
        return;
    animations_ = animations;
    highContrast_ = highContrast;
    emit accessibilityChanged();
}

} // namespace platform
