// What the launch itself does, with fakes for the network and the hot-key service: the
// silent update check and the shortcut's registration.
#include "app/NuvelApp.h"
#include "app/panel/BreathPanelController.h"
#include "app/update/UpdateCenter.h"
#include "support/HotKeyTest.h"
#include "support/LaunchEnvironment.h"
#include "support/UpdateStatePrinter.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

class LaunchStepsTest : public HotKeyTest {
protected:
    const QUrl feed_{QStringLiteral("https://127.0.0.1:4443/nuvel/version.json")};
    UpdateCenter updates_{UpdateLookup::Endpoint{feed_}, https_, browser_, desktop_};
};

TEST_F(LaunchStepsTest, TheLaunchPostsOneSilentCheckAndRegistersTheStoredShortcut)
{
    BreathModel model(shortcut_, modelServices());
    BreathPanelController panel(model, keyMonitors_);
    AppDelegate(model, shortcut_, panel, updates_, queue_).applicationDidFinishLaunching();
    EXPECT_TRUE(https_.requests.empty()) << "posted, not made while launching";
    queue_.runDue();
    ASSERT_EQ(https_.requests.size(), 1u);
    EXPECT_EQ(https_.requests.front().url, feed_);
    EXPECT_EQ(updates_.state(), UpdateState::checking());
    EXPECT_EQ(hotKeys_.current(), (Combination{16, BreathHotKey::command}));
}

TEST_F(LaunchStepsTest, AFailedSilentCheckStaysIdle)
{
    BreathModel model(shortcut_, modelServices());
    BreathPanelController panel(model, keyMonitors_);
    AppDelegate(model, shortcut_, panel, updates_, queue_).applicationDidFinishLaunching();
    queue_.runDue();
    ASSERT_EQ(https_.openRequests(), 1u);
    std::vector<UpdateState> shown;
    QObject::connect(&updates_, &UpdateCenter::stateChanged,
                     [&] { shown.push_back(updates_.state()); });
    https_.answer(std::nullopt);
    queue_.runDue();
    EXPECT_EQ(updates_.state(), UpdateState::idle());
    EXPECT_EQ(shown, std::vector<UpdateState>{UpdateState::idle()}) << "never failed";
    EXPECT_EQ(https_.requests.size(), 1u) << "no retry";
}

// The real program's launch check, in the sealed network every test runs in: it is asked
// of the update host through the proxy the tests set, here a loopback listener that hears
// it and answers nothing, so it never leaves the machine.
TEST(LaunchCheck, GoesThroughTheTestsProxyAndNowhereElse)
{
    QTcpServer proxy;
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
    QByteArray heard;
    QObject::connect(&proxy, &QTcpServer::newConnection, [&] {
        QTcpSocket *client = proxy.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead,
                         [&heard, client] { heard += client->readAll(); });
    });
    QTemporaryDir home;
    auto environment = launchEnvironment(home.filePath("config"), "en_US.UTF-8");
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(proxy.serverPort());
    environment.insert("https_proxy", address);
    environment.insert("http_proxy", address);
    QProcess nuvel;
    nuvel.setProcessEnvironment(environment);
    nuvel.start(NUVEL_BINARY, {});
    ASSERT_TRUE(nuvel.waitForStarted());
    const QByteArray host = UpdateLookup::feed().host().toUtf8();
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.contains("\r\n\r\n"); }, 10000));
    EXPECT_TRUE(heard.startsWith("CONNECT " + host + ":443 ")) << heard.toStdString();
    nuvel.terminate();
    EXPECT_TRUE(nuvel.waitForFinished(5000));
}
