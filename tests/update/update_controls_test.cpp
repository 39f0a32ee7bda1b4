#include "app/update/UpdateCenter.h"
#include "app/update/UpdateControls.h"
#include "platform/linux/DesktopBrowser.h"
#include "support/TestPlatform.h"
#include "support/UpdateStatePrinter.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

const QUrl download(QStringLiteral("https://nuvel.org/download"));
const UpdateState newer = UpdateState::available(QStringLiteral("1.3"), download);
const QUrl feed(QStringLiteral("https://127.0.0.1:4443/nuvel/version.json"));

} // namespace

// The block over its own center, with a network and a browser that only record.
class UpdateControlsTest : public TestPlatform {
protected:
    // What the block shows: the two buttons and the note, with their visibility.
    struct Shown {
        QString check;
        bool checkEnabled;
        std::optional<QString> download;
        std::optional<QString> note;
        bool operator==(const Shown &) const = default;
        friend void PrintTo(const Shown &shown, std::ostream *out)
        {
            *out << shown.check.toStdString() << (shown.checkEnabled ? "" : " (dimmed)") << " | "
                 << shown.download.value_or("-").toStdString() << " | "
                 << shown.note.value_or("-").toStdString();
        }
    };

    static Shown shown(const UpdateControls &controls)
    {
        const auto *check = controls.findChild<QPushButton *>(QStringLiteral("check"));
        const auto *download = controls.findChild<QPushButton *>(QStringLiteral("download"));
        const auto *note = controls.findChild<QLabel *>(QStringLiteral("note"));
        Shown result{check->text(), check->isEnabled(), std::nullopt, std::nullopt};
        if (download->isVisible())
            result.download = download->text();
        if (note->isVisible())
            result.note = note->text();
        return result;
    }

    static QPushButton &button(UpdateControls &controls, const char *name)
    {
        return *controls.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    UpdateCenter center_{UpdateLookup::Endpoint{feed, 3s}, https_, browser_, desktop_};
};

TEST_F(UpdateControlsTest, ShowsEachStateInEachLanguage)
{
    const QString check = QStringLiteral("Check for Updates");
    const QString jian = QStringLiteral("检查更新");
    const struct {
        UpdateState state;
        bool chinese;
        Shown shown;
    } cases[] = {
        {UpdateState::idle(), false, {check, true, {}, {}}},
        {UpdateState::idle(), true, {jian, true, {}, {}}},
        {UpdateState::checking(), false, {QStringLiteral("Checking…"), false, {}, {}}},
        {UpdateState::checking(), true, {QStringLiteral("正在检查…"), false, {}, {}}},
        {UpdateState::current(),
         false,
         {check, true, {}, QStringLiteral("This is the latest version.")}},
        {UpdateState::current(), true, {jian, true, {}, QStringLiteral("已是最新版本。")}},
        {UpdateState::failed(), false, {check, true, {}, QStringLiteral("Couldn't connect.")}},
        {UpdateState::failed(), true, {jian, true, {}, QStringLiteral("没能连上。")}},
        {newer,
         false,
         {check, true, QStringLiteral("Download 1.3"),
          QStringLiteral("Version 1.3 is available.")}},
        {newer, true, {jian, true, QStringLiteral("下载 1.3"), QStringLiteral("有新版本 1.3。")}},
        {UpdateState::available(QStringLiteral("2.0-beta"), download),
         false,
         {check, true, QStringLiteral("Download 2.0-beta"),
          QStringLiteral("Version 2.0-beta is available.")}},
    };
    for (const auto &c : cases) {
        center_.setState(c.state);
        UpdateControls controls(c.chinese, center_);
        controls.show();
        EXPECT_EQ(shown(controls), c.shown) << toString(c.state).toStdString() << c.chinese;
    }
}

TEST_F(UpdateControlsTest, FollowsACheckStartedByItsButton)
{
    center_.setState(UpdateState::failed());
    UpdateControls controls(false, center_);
    controls.show();

    QTest::mouseClick(&button(controls, "check"), Qt::LeftButton);
    ASSERT_EQ(https_.requests.size(), 1u);
    EXPECT_EQ(https_.requests.front().url, feed);
    EXPECT_EQ(https_.requests.front().timeout, 3s);
    EXPECT_EQ(shown(controls), (Shown{QStringLiteral("Checking…"), false, {}, {}}));

    https_.answer(200, R"({"version": "1.3", "url": "https://nuvel.org/download"})");
    EXPECT_EQ(center_.state(), newer);
    EXPECT_EQ(shown(controls),
              (Shown{QStringLiteral("Check for Updates"), true, QStringLiteral("Download 1.3"),
                     QStringLiteral("Version 1.3 is available.")}));

    // A new check hides the download button until its outcome; a failure is reported.
    QTest::mouseClick(&button(controls, "check"), Qt::LeftButton);
    EXPECT_EQ(shown(controls), (Shown{QStringLiteral("Checking…"), false, {}, {}}));
    https_.answer(500);
    EXPECT_EQ(
        shown(controls),
        (Shown{
            QStringLiteral("Check for Updates"), true, {}, QStringLiteral("Couldn't connect.")}));
    EXPECT_EQ(https_.requests.size(), 2u);
}

TEST_F(UpdateControlsTest, DownloadOpensTheAddressAndChangesNothing)
{
    center_.setState(newer);
    UpdateControls controls(true, center_);
    controls.show();
    QTest::mouseClick(&button(controls, "download"), Qt::LeftButton);
    EXPECT_EQ(browser_.opened, std::vector{download});
    EXPECT_EQ(center_.state(), newer);
    EXPECT_TRUE(https_.requests.empty());
}

TEST_F(UpdateControlsTest, LanguageSwitchRedrawsTextsOnly)
{
    center_.setState(newer);
    UpdateControls controls(false, center_);
    controls.show();
    controls.setChinese(true);
    EXPECT_EQ(shown(controls), (Shown{QStringLiteral("检查更新"), true, QStringLiteral("下载 1.3"),
                                      QStringLiteral("有新版本 1.3。")}));
    controls.setChinese(false);
    EXPECT_EQ(shown(controls).note, QStringLiteral("Version 1.3 is available."));
    EXPECT_EQ(center_.state(), newer);
}

// Catches what the desktop backend hands over, in place of the user's browser.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl &address) { opened.push_back(address); }
};

TEST(DesktopBrowserTest, HandsOverWebAddressesOnly)
{
    OpenedAddresses handler;
    for (const char *scheme : {"https", "http", "file", "smb", "javascript", "nuvel-helper"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &handler, "open");
    platform::DesktopBrowser browser;
    const struct {
        const char *address;
        bool opened;
    } cases[] = {
        {"https://nuvel.org/download", true}, {"http://nuvel.org/download", true},
        {"file:///usr/bin/xterm", false},     {"smb://nuvel.org/share", false},
        {"javascript:alert(1)", false},       {"nuvel-helper://run", false},
        {"https:///download", false},         {"/download", false},
    };
    for (const auto &c : cases) {
        handler.opened.clear();
        const QUrl address(QString::fromLatin1(c.address));
        EXPECT_EQ(browser.open(address), c.opened) << c.address;
        EXPECT_EQ(handler.opened, c.opened ? std::vector{address} : std::vector<QUrl>{})
            << c.address;
    }
    for (const char *scheme : {"https", "http", "file", "smb", "javascript", "nuvel-helper"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

#include "update_controls_test.moc"
