// The desktop's colour scheme, read from the XDG desktop portal on the session bus without
// holding up the launch: the stand-in portal here runs on the test's own main thread, so
// it can only be heard by a read that does not block that thread.
#include "platform/Appearance.h"
#include "platform/dbus/BusNames.h"
#include "platform/linux/DesktopFont.h"
#include "platform/linux/DesktopKind.h"
#include "platform/linux/KdeGlobals.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/qt/TextStyles.h"
#include "support/NextTurn.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

namespace {

namespace portal = platform::dbus::portal;
using portal::appearanceGroup;
using portal::colorSchemeKey;
using portal::settingsInterface;
const QString &interfaceGroup = portal::gnomeInterfaceGroup;
const QString &fontKey = portal::gnomeFontKey;
constexpr uint preferDark = 1;

// A portal's Settings interface that answers Read only when the test says so, on a
// connection of its own.
class HeldPortal final : public QDBusVirtualObject {
public:
    HeldPortal()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
    }
    ~HeldPortal() override
    {
        bus_.unregisterObject(portal::path);
        bus_.unregisterService(portal::service);
        QDBusConnection::disconnectFromBus(connectionName);
    }

    bool start()
    {
        return bus_.registerVirtualObject(portal::path, this) &&
               bus_.registerService(portal::service);
    }
    // Answers every Read held so far with this colour scheme.
    void answer(uint scheme)
    {
        // Read wraps the value in a second variant.
        const QVariant value =
            QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))));
        for (const QDBusMessage &read : held)
            bus_.send(read.createReply(value));
        held.clear();
    }
    void announce(uint scheme) { announce(appearanceGroup, colorSchemeKey, scheme); }
    // Answers every font read held so far as GNOME's portal does.
    void answerFont(const QString &description)
    {
        const QVariant value =
            QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(description))));
        for (const QDBusMessage &read : heldFontReads)
            bus_.send(read.createReply(value));
        heldFontReads.clear();
    }
    void announceFont(const QString &description)
    {
        announce(interfaceGroup, fontKey, description);
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.interface() != settingsInterface || message.member() != QStringLiteral("Read"))
            return false;
        message.setDelayedReply(true);
        if (message.arguments() == QList<QVariant>{interfaceGroup, fontKey}) {
            heldFontReads.push_back(message);
            return true;
        }
        if (message.arguments() == QList<QVariant>{appearanceGroup, colorSchemeKey}) {
            held.push_back(message);
            return true;
        }
        // The other settings Nuvel asks for are not this portal's, as in an older one.
        bus_.send(message.createErrorReply(portal::notFoundError,
                                           QStringLiteral("Requested setting not found")));
        return true;
    }

    std::vector<QDBusMessage> held;
    std::vector<QDBusMessage> heldFontReads;

private:
    void announce(const QString &group, const QString &key, const QVariant &value)
    {
        auto signal = QDBusMessage::createSignal(portal::path, settingsInterface,
                                                 QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        bus_.send(signal);
    }

    static inline const QString connectionName = QStringLiteral("held-portal");
    QDBusConnection bus_;
};

class ColorSchemeTest : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        ASSERT_TRUE(portal_.start());
    }
    void TearDown() override
    {
        QApplication::setFont(appFont_);
        window_.reset();
        linuxDesktop_.reset();
        TestPlatform::TearDown();
    }

    // Launches as Nuvel does: the desktop service first, then a window that follows it.
    void launch()
    {
        // GNOME, whose interface font the portal's GNOME key gives.
        linuxDesktop_ = std::make_unique<platform::LinuxDesktop>(QDBusConnection::sessionBus(),
                                                                 platform::DesktopKind::gnome);
        window_ = std::make_unique<QWidget>();
        platform::setAppearance(window_.get(), platform::Appearance::none, *linuxDesktop_);
    }

    // Whether everything the portal sent before this call has reached this process and
    // been handled: its answer to a later call comes after them on its connection.
    bool portalCaughtUp()
    {
        const QDBusPendingCall call =
            QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
                portal::service, portal::path, QStringLiteral("org.freedesktop.DBus.Peer"),
                QStringLiteral("Ping")));
        return QTest::qWaitFor([&] { return call.isFinished(); }, 5000) && nextTurnRan();
    }

    HeldPortal portal_;
    std::unique_ptr<platform::LinuxDesktop> linuxDesktop_;
    std::unique_ptr<QWidget> window_;
    const QFont appFont_ = QApplication::font();
};

} // namespace

TEST_F(ColorSchemeTest, AnAnswerThatComesLateStillDarkensTheWindows)
{
    launch();
    EXPECT_FALSE(platform::isDark(window_.get())) << "light until the portal answers";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal_.held.empty(); }, 5000));
    // The launch is over and the loop runs on while the read waits.
    ASSERT_TRUE(nextTurnRan());
    EXPECT_FALSE(platform::isDark(window_.get()));
    portal_.answer(preferDark);
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform::isDark(window_.get()); }, 5000));
    EXPECT_TRUE(linuxDesktop_->prefersDark());
}

TEST_F(ColorSchemeTest, APortalThatNeverAnswersLeavesTheLaunchLightAndStillHeard)
{
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal_.held.empty(); }, 5000));
    EXPECT_FALSE(platform::isDark(window_.get()));
    // The read is never answered, yet a change the portal announces is followed.
    portal_.announce(preferDark);
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform::isDark(window_.get()); }, 5000));
    portal_.announce(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !platform::isDark(window_.get()); }, 5000));
    // The service goes away with its read still unanswered; the answer that comes after
    // finds nobody.
    linuxDesktop_.reset();
    portal_.answer(preferDark);
    EXPECT_TRUE(portalCaughtUp());
}

// GNOME keeps its interface font as a Pango description; Qt's own GNOME theme does not
// read it, so the portal's answer gives the family. Sizes stay the platform theme's.
TEST(DesktopFontTest, TheFamilyIsTheDescriptionLessItsStyleAndSize)
{
    const struct {
        const char *description;
        const char *family;
    } cases[] = {
        {"Cantarell 11", "Cantarell"},
        {"Noto Sans Bold Italic 10.5", "Noto Sans"},
        {"DejaVu Sans Mono Book 10", "DejaVu Sans Mono"},
        {"Sans, Bold 9", "Sans"},
        {"Noto Sans CJK SC, Noto Sans 12px", "Noto Sans CJK SC"},
        {"Inter Semi-Bold Condensed @wght=600 11", "Inter"},
        {"  Ubuntu   11 ", "Ubuntu"},
        {"Cantarell", "Cantarell"},
        {"11", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::familyOfFontDescription(QString::fromUtf8(c.description)),
                  QString::fromUtf8(c.family))
            << c.description;
}

TEST_F(ColorSchemeTest, TheDesktopsInterfaceFontFamilyIsFollowedAtLaunchAndLater)
{
    const double bodySize = QApplication::font().pointSizeF();
    launch();
    QLabel caption(QStringLiteral("caption"));
    platform::style(&caption, platform::TextStyle::caption);
    const double captionSize = caption.font().pointSizeF();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal_.heldFontReads.empty(); }, 5000));
    portal_.answerFont(QStringLiteral("Cantarell 11"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::font().family() == QStringLiteral("Cantarell"); }, 5000));
    // Only the family changes; a styled label keeps its own size and follows the family.
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), bodySize);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return caption.font().family() == QStringLiteral("Cantarell"); }, 5000));
    EXPECT_DOUBLE_EQ(caption.font().pointSizeF(), captionSize);

    portal_.announceFont(QStringLiteral("DejaVu Serif Bold 12"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return caption.font().family() == QStringLiteral("DejaVu Serif"); }, 5000));
    EXPECT_DOUBLE_EQ(caption.font().pointSizeF(), captionSize);
}

// Which desktop's keys are trusted comes from XDG_CURRENT_DESKTOP, a list of names.
TEST(DesktopKindTest, TheFirstKnownNameOfTheListCounts)
{
    using platform::DesktopKind;
    const struct {
        const char *value;
        DesktopKind kind;
    } cases[] = {
        {"GNOME", DesktopKind::gnome},      {"ubuntu:GNOME", DesktopKind::gnome},
        {"KDE", DesktopKind::kde},          {"kde", DesktopKind::kde},
        {"XFCE", DesktopKind::xfce},        {"sway", DesktopKind::other},
        {"", DesktopKind::other},           {"GNOME-Flashback:GNOME", DesktopKind::gnome},
        {"X-Cinnamon", DesktopKind::other}, {"Budgie:GNOME", DesktopKind::gnome},
        {"Unity", DesktopKind::gnome},      {"Pantheon", DesktopKind::gnome},
        {"LXQt", DesktopKind::other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::desktopKindOf(QString::fromLatin1(c.value)), c.kind) << c.value;
}

// Plasma's kdeglobals as KConfig writes it: only the plain entry of the very group counts.
TEST(KdeGlobalsTest, AnEntryIsReadFromItsOwnGroupOnly)
{
    const QByteArray text = "# comment\n"
                            "[General]\n"
                            "font=Noto Sans,10,-1,5,50,0,0,0,0,0\n"
                            "font[de]=Other,10\n"
                            "fixed = Hack,10\n"
                            "\n"
                            "[KDE]\n"
                            "AnimationDurationFactor=0\n"
                            "[KDE][Nested]\n"
                            "AnimationDurationFactor=1\n"
                            "[General]\n"
                            "toolBarFont=Noto Sans,9\n";
    using platform::kdeGlobals::entry;
    EXPECT_EQ(entry(text, QStringLiteral("General"), QStringLiteral("font")),
              QStringLiteral("Noto Sans,10,-1,5,50,0,0,0,0,0"));
    EXPECT_EQ(entry(text, QStringLiteral("General"), QStringLiteral("fixed")),
              QStringLiteral("Hack,10"));
    EXPECT_EQ(entry(text, QStringLiteral("KDE"), QStringLiteral("AnimationDurationFactor")),
              QStringLiteral("0"));
    EXPECT_EQ(entry(text, QStringLiteral("General"), QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(entry(text, QStringLiteral("Other"), QStringLiteral("font")), std::nullopt);
    EXPECT_EQ(platform::kdeGlobals::familyOfFontEntry(QStringLiteral("Noto Sans,10,-1,5,50")),
              QStringLiteral("Noto Sans"));
    EXPECT_EQ(platform::kdeGlobals::familyOfFontEntry(QStringLiteral("Hack")),
              QStringLiteral("Hack"));
}
