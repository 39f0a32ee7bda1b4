// The desktop's preferences as the real settings portal gives them (xdg-desktop-portal
// with its GTK and KDE backends, on a private bus), taken from the desktop's own source:
// the colour scheme, the interface font, less motion and high contrast, followed live,
// and read again when the portal comes back after a crash. Skipped, saying so, where the
// portal is not installed.
#include "platform/dbus/BusNames.h"
#include "platform/linux/DesktopKind.h"
#include "platform/linux/LinuxDesktop.h"
#include "support/QtPrinters.h"
#include "support/SettingsPortalDesktop.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

using Backends = SettingsPortalDesktop::Backends;
namespace portal = platform::dbus::portal;

constexpr int patience = 20000;

QString family()
{
    return QApplication::font().family();
}

class DesktopPreferences : public ::testing::Test {
protected:
    void TearDown() override
    {
        desktop_.reset();
        QApplication::setFont(appFont_);
    }

    // Starts the portal for `desktop`; false (and the test skipped) where it is missing.
    bool startPortal(const QString &desktop, Backends backends, bool xfconf = false)
    {
        if (const QString missing = SettingsPortalDesktop::missing(backends, xfconf);
            !missing.isEmpty()) {
            skipped_ = missing;
            return false;
        }
        EXPECT_TRUE(portal_.start(desktop, backends, xfconf)) << portal_.failure().toStdString();
        return true;
    }
    void launch(const QString &desktop)
    {
        desktop_ = std::make_unique<platform::LinuxDesktop>(portal_.bus(),
                                                            platform::desktopKindOf(desktop));
    }

    // Whether the portal has answered every read Nuvel sent so far: it answers one
    // connection's calls in order, and Nuvel reads `group` `key` last.
    bool caughtUp(const QString &group, const QString &key)
    {
        QCoreApplication::processEvents(); // Nuvel's reads go out on its first turn
        auto read = QDBusMessage::createMethodCall(
            portal::service, portal::path, portal::settingsInterface, QStringLiteral("Read"));
        read << group << key;
        const QDBusPendingCall call = portal_.bus().asyncCall(read);
        const bool answered = QTest::qWaitFor([&] { return call.isFinished(); }, patience);
        QCoreApplication::processEvents();
        return answered;
    }

    SettingsPortalDesktop portal_;
    std::unique_ptr<platform::LinuxDesktop> desktop_;
    QString skipped_;
    const QFont appFont_ = QApplication::font();
};

#define START_OR_SKIP(...)                                                                         \
    if (!startPortal(__VA_ARGS__))                                                                 \
        GTEST_SKIP() << "SKIPPED, not run against the real portal: " << skipped_.toStdString();    \
    ASSERT_TRUE(portal_.failure().isEmpty())

} // namespace

TEST_F(DesktopPreferences, OnGnomeEveryPreferenceComesFromGSettingsAndIsFollowedLive)
{
    SettingsPortalDesktop &p = portal_;
    // What the user had set before Nuvel started.
    START_OR_SKIP(QStringLiteral("GNOME"), Backends::gtk);
    ASSERT_TRUE(p.gsettings(portal::gnomeInterfaceGroup, portal::gnomeFontKey,
                            QStringLiteral("'DejaVu Serif 11'")));
    ASSERT_TRUE(p.gsettings(portal::gnomeInterfaceGroup, portal::gnomeAnimationsKey,
                            QStringLiteral("false")));
    launch(QStringLiteral("GNOME"));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return family() == QStringLiteral("DejaVu Serif"); }, patience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop_->animationsEnabled(); }, patience));
    EXPECT_FALSE(desktop_->prefersHighContrast());
    EXPECT_FALSE(desktop_->prefersDark());

    // Then changed while it runs.
    int changes = 0;
    QObject::connect(desktop_.get(), &platform::Desktop::accessibilityChanged, [&] { ++changes; });
    ASSERT_TRUE(
        p.gsettings(portal::gnomeA11yGroup, portal::gnomeHighContrastKey, QStringLiteral("true")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop_->prefersHighContrast(); }, patience));
    ASSERT_TRUE(p.gsettings(portal::gnomeInterfaceGroup, portal::gnomeAnimationsKey,
                            QStringLiteral("true")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop_->animationsEnabled(); }, patience));
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(p.gsettings(portal::gnomeInterfaceGroup, QStringLiteral("color-scheme"),
                            QStringLiteral("'prefer-dark'")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop_->prefersDark(); }, patience));
    ASSERT_TRUE(p.gsettings(portal::gnomeInterfaceGroup, portal::gnomeFontKey,
                            QStringLiteral("'DejaVu Sans Mono 9'")));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return family() == QStringLiteral("DejaVu Sans Mono"); }, patience));
}

TEST_F(DesktopPreferences, APortalThatCrashesAndComesBackIsReadAgainAndHeardAgain)
{
    START_OR_SKIP(QStringLiteral("GNOME"), Backends::gtk);
    launch(QStringLiteral("GNOME"));
    ASSERT_TRUE(portal_.gsettings(portal::gnomeInterfaceGroup, portal::gnomeFontKey,
                                  QStringLiteral("'DejaVu Serif 11'")));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return family() == QStringLiteral("DejaVu Serif"); }, patience));

    // Changed while the portal is away: nobody can say so.
    ASSERT_TRUE(portal_.killPortal());
    ASSERT_TRUE(portal_.gsettings(portal::gnomeA11yGroup, portal::gnomeHighContrastKey,
                                  QStringLiteral("true")));
    ASSERT_TRUE(portal_.gsettings(portal::gnomeInterfaceGroup, QStringLiteral("color-scheme"),
                                  QStringLiteral("'prefer-dark'")));
    ASSERT_TRUE(portal_.gsettings(portal::gnomeInterfaceGroup, portal::gnomeFontKey,
                                  QStringLiteral("'DejaVu Sans 10'")));

    // Back: read again, and its announcements heard again.
    ASSERT_TRUE(portal_.startPortal()) << portal_.failure().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop_->prefersHighContrast(); }, patience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop_->prefersDark(); }, patience));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return family() == QStringLiteral("DejaVu Sans"); }, patience));
    ASSERT_TRUE(portal_.gsettings(portal::gnomeInterfaceGroup, portal::gnomeAnimationsKey,
                                  QStringLiteral("false")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop_->animationsEnabled(); }, patience));

    // The backend alone crashes and comes back, the portal staying: the same.
    ASSERT_TRUE(portal_.killGtkBackend());
    ASSERT_TRUE(portal_.gsettings(portal::gnomeA11yGroup, portal::gnomeHighContrastKey,
                                  QStringLiteral("false")));
    ASSERT_TRUE(portal_.startGtkBackend()) << portal_.failure().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop_->prefersHighContrast(); }, patience));
    ASSERT_TRUE(portal_.gsettings(portal::gnomeInterfaceGroup, portal::gnomeAnimationsKey,
                                  QStringLiteral("true")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop_->animationsEnabled(); }, patience));
}

// Plasma recommends xdg-desktop-portal-gtk, which answers GNOME's keys as well: on KDE only
// Plasma's own are trusted.
TEST_F(DesktopPreferences, OnPlasmaTheFontAndAnimationSpeedArePlasmasNeverGnomes)
{
    START_OR_SKIP(QStringLiteral("KDE"), Backends::gtkAndKde);
    ASSERT_TRUE(portal_.writeKdeGlobals("[General]\nfont=DejaVu Serif,11,-1,5,50,0,0,0,0,0\n\n"
                                        "[KDE]\nAnimationDurationFactor=0\n",
                                        false));
    for (const auto &[schema, key, value] :
         {std::tuple{"org.gnome.desktop.interface", "font-name", "'Cantarell 11'"},
          std::tuple{"org.gnome.desktop.interface", "enable-animations", "true"},
          std::tuple{"org.gnome.desktop.a11y.interface", "high-contrast", "true"}})
        ASSERT_TRUE(portal_.gsettings(QString::fromLatin1(schema), QString::fromLatin1(key),
                                      QString::fromLatin1(value)));
    launch(QStringLiteral("KDE"));
    EXPECT_EQ(family(), QStringLiteral("DejaVu Serif")) << "kdeglobals is read at once";
    EXPECT_FALSE(desktop_->animationsEnabled());
    // Once the portal has answered everything, GNOME's keys have changed nothing.
    ASSERT_TRUE(caughtUp(QStringLiteral("org.kde.kdeglobals.KDE"),
                         QStringLiteral("AnimationDurationFactor")));
    EXPECT_EQ(family(), QStringLiteral("DejaVu Serif"));
    EXPECT_FALSE(desktop_->animationsEnabled());
    EXPECT_FALSE(desktop_->prefersHighContrast());
    // Changed in Plasma's settings while Nuvel runs.
    ASSERT_TRUE(portal_.writeKdeGlobals("[General]\nfont=DejaVu Sans Mono,9,-1,5,50,0,0,0,0,0\n\n"
                                        "[KDE]\nAnimationDurationFactor=0.5\n",
                                        true));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return family() == QStringLiteral("DejaVu Sans Mono"); }, patience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop_->animationsEnabled(); }, patience));
}

TEST_F(DesktopPreferences, OnPlasmaWithGtksBackendAloneKdeglobalsStillGivesTheFont)
{
    START_OR_SKIP(QStringLiteral("KDE"), Backends::gtk);
    ASSERT_TRUE(
        portal_.writeKdeGlobals("[General]\nfont=DejaVu Serif,11,-1,5,50,0,0,0,0,0\n", false));
    ASSERT_TRUE(portal_.gsettings(portal::gnomeInterfaceGroup, portal::gnomeFontKey,
                                  QStringLiteral("'Cantarell 11'")));
    launch(QStringLiteral("KDE"));
    ASSERT_TRUE(caughtUp(QStringLiteral("org.kde.kdeglobals.KDE"),
                         QStringLiteral("AnimationDurationFactor")));
    EXPECT_EQ(family(), QStringLiteral("DejaVu Serif"));
}

TEST_F(DesktopPreferences, OnXfceTheFontIsXsettingsAndOnOtherDesktopsQtsOwn)
{
    START_OR_SKIP(QStringLiteral("XFCE"), Backends::gtk, true);
    ASSERT_TRUE(portal_.xfconf(QStringLiteral("/Gtk/FontName"), QStringLiteral("DejaVu Serif 10")));
    ASSERT_TRUE(portal_.gsettings(portal::gnomeInterfaceGroup, portal::gnomeFontKey,
                                  QStringLiteral("'Cantarell 11'")));
    launch(QStringLiteral("XFCE"));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return family() == QStringLiteral("DejaVu Serif"); }, patience));
    ASSERT_TRUE(
        portal_.xfconf(QStringLiteral("/Gtk/FontName"), QStringLiteral("DejaVu Sans Mono Bold 9")));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return family() == QStringLiteral("DejaVu Sans Mono"); }, patience));

    // sway, openbox and the rest: GNOME's answer is not theirs, Qt's font stays.
    desktop_.reset();
    QApplication::setFont(appFont_);
    desktop_ =
        std::make_unique<platform::LinuxDesktop>(portal_.bus(), platform::DesktopKind::other);
    ASSERT_TRUE(portal_.gsettings(portal::gnomeInterfaceGroup, portal::gnomeAnimationsKey,
                                  QStringLiteral("false")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop_->animationsEnabled(); }, patience));
    ASSERT_TRUE(caughtUp(portal::gnomeA11yGroup, portal::gnomeHighContrastKey));
    EXPECT_EQ(family(), appFont_.family());
}
