#include "platform/https/ProcessHttpsClient.h"
#include "platform/https/QtHttpsClient.h"
#include "support/HttpsHelperProgram.h"
#include "support/TestHttpsServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;
using platform::HttpsResponse;
using platform::ProcessHttpsClient;

namespace {

// Every answer one request got, kept past the test's own scope.
struct Answers {
    std::vector<HttpsResponse> seen;

    static std::shared_ptr<Answers> make() { return std::make_shared<Answers>(); }
    static platform::HttpsClient::Done recorder(const std::shared_ptr<Answers> &answers)
    {
        return [answers](HttpsResponse response) { answers->seen.push_back(std::move(response)); };
    }
    bool waitForOne() const
    {
        return QTest::qWaitFor([this] { return !seen.empty(); }, 20'000);
    }
};

ProcessHttpsClient::Helper shell(const QString &script)
{
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}};
}

platform::HttpsRequest requestFor(const QUrl &url, std::chrono::milliseconds timeout = 8s)
{
    platform::HttpsRequest request;
    request.url = url;
    request.timeout = timeout;
    return request;
}

// A helper that reads its order and fails: once its answer is in, the loop has also run
// past whatever an earlier helper left behind.
void waitForSentinel()
{
    ProcessHttpsClient client(shell(QStringLiteral("cat >/dev/null; exit 1")));
    const auto answers = Answers::make();
    client.get(requestFor(QUrl(QStringLiteral("https://127.0.0.1:9/"))),
               Answers::recorder(answers));
    ASSERT_TRUE(answers->waitForOne());
}

} // namespace

// Whatever the helper does, the request gets one answer, and only a whole answer from a
// helper that exited well counts as one.
TEST(ProcessHttpsClientTest, AnswersOnceWhateverTheHelperDoes)
{
    const QUrl address(QStringLiteral("https://127.0.0.1:9/nuvel/version.json"));
    const struct {
        const char *name;
        ProcessHttpsClient::Helper helper;
    } cases[] = {
        {"no helper (a program that cannot be its own)", {}},
        {"cannot start", {QStringLiteral("/nonexistent/nuvel-helper"), {}}},
        {"crashes", shell(QStringLiteral("cat >/dev/null; kill -SEGV $$"))},
        {"exits with a failure", shell(QStringLiteral("cat >/dev/null; exit 3"))},
        {"writes no answer", shell(QStringLiteral("cat >/dev/null"))},
        {"writes something else", shell(QStringLiteral("cat >/dev/null; echo 200 OK"))},
        {"writes without end", shell(QStringLiteral("cat >/dev/null; exec cat /dev/zero"))},
        {"never ends", shell(QStringLiteral("exec sleep 60"))},
        {"ends without reading", shell(QStringLiteral("exec true"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The deadline: the request's time-out plus the allowance.
        ProcessHttpsClient client(c.helper, {}, 300ms);
        const auto answers = Answers::make();
        client.get(requestFor(address, 200ms), Answers::recorder(answers));
        EXPECT_TRUE(answers->seen.empty()) << "answered before returning to the loop";
        ASSERT_TRUE(answers->waitForOne());
        waitForSentinel();
        ASSERT_EQ(answers->seen.size(), 1u);
        EXPECT_EQ(answers->seen.front().status, std::nullopt);
        EXPECT_TRUE(answers->seen.front().body.isEmpty());
    }
}

TEST(ProcessHttpsClientTest, PlainAddressStartsNoHelper)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    ProcessHttpsClient client(shell(QStringLiteral("touch '%1'").arg(marker)));
    for (const char *address :
         {"http://127.0.0.1:9/nuvel/version.json", "file:///etc/hostname", "ftp://127.0.0.1/"}) {
        SCOPED_TRACE(address);
        const auto answers = Answers::make();
        client.get(requestFor(QUrl(QString::fromLatin1(address))), Answers::recorder(answers));
        EXPECT_TRUE(answers->seen.empty());
        ASSERT_TRUE(answers->waitForOne());
        waitForSentinel();
        EXPECT_EQ(answers->seen.size(), 1u);
        EXPECT_EQ(answers->seen.front().status, std::nullopt);
    }
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// The real helper, trusting the test authority that this side hands it, fetches from a
// real HTTPS server on 127.0.0.1.
TEST(ProcessHttpsClientTest, HelperFetchesWithTheAuthorityItIsHanded)
{
    TestHttpsServer server;
    ASSERT_TRUE(server.isListening());
    server.serveBody("/nuvel/version.json", "{}", 200);
    for (const bool trusting : {true, false}) {
        SCOPED_TRACE(trusting);
        ProcessHttpsClient client(nuvelHttpsHelper(),
                                  trusting ? TestHttpsServer::authority().toPem() : QByteArray());
        const auto answers = Answers::make();
        client.get(requestFor(server.url()), Answers::recorder(answers));
        ASSERT_TRUE(answers->waitForOne());
        ASSERT_EQ(answers->seen.size(), 1u);
        if (trusting) {
            EXPECT_EQ(answers->seen.front().status, 200);
            EXPECT_EQ(answers->seen.front().body, "{}");
        } else {
            EXPECT_EQ(answers->seen.front().status, std::nullopt);
        }
    }
    EXPECT_EQ(server.requestCount(), 1);
}

// A client that goes while its request runs answers it at once, with no answer, and
// stops the work (the helper is ended with it).
TEST(HttpsClientTest, RequestInFlightIsAnsweredWhenTheClientGoes)
{
    TestHttpsServer server;
    ASSERT_TRUE(server.isListening());
    TestHttpsServer::Response silent;
    silent.hang = true;
    server.serve("/nuvel/version.json", silent);
    const auto makers = {
        +[]() -> std::unique_ptr<platform::HttpsClient> {
            return std::make_unique<platform::QtHttpsClient>(QList{TestHttpsServer::authority()});
        },
        +[]() -> std::unique_ptr<platform::HttpsClient> {
            return std::make_unique<ProcessHttpsClient>(nuvelHttpsHelper(),
                                                        TestHttpsServer::authority().toPem());
        },
    };
    int asked = 0;
    for (const auto make : makers) {
        auto client = make();
        const auto answers = Answers::make();
        client->get(requestFor(server.url(), 60s), Answers::recorder(answers));
        ++asked;
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == asked; }, 20'000));
        EXPECT_TRUE(answers->seen.empty());
        client.reset();
        ASSERT_EQ(answers->seen.size(), 1u);
        EXPECT_EQ(answers->seen.front().status, std::nullopt);
        waitForSentinel();
        EXPECT_EQ(answers->seen.size(), 1u);
    }
}

// Last in this program: it tells every client that the application quits. Requests in
// flight are answered then, and later requests at once, since no loop is left to run.
TEST(HttpsClientTest, QuittingAnswersEveryRequest)
{
    TestHttpsServer server;
    ASSERT_TRUE(server.isListening());
    TestHttpsServer::Response silent;
    silent.hang = true;
    server.serve("/nuvel/version.json", silent);
    platform::QtHttpsClient inProcess(QList{TestHttpsServer::authority()});
    ProcessHttpsClient helped(nuvelHttpsHelper(), TestHttpsServer::authority().toPem());
    const auto inFlight = {Answers::make(), Answers::make()};
    inProcess.get(requestFor(server.url(), 60s), Answers::recorder(*inFlight.begin()));
    helped.get(requestFor(server.url(), 60s), Answers::recorder(*(inFlight.begin() + 1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 2; }, 20'000));

    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    // The in-process client lets its connections go with the deferred deletions that
    // follow the loop's end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto &answers : inFlight) {
        ASSERT_EQ(answers->seen.size(), 1u);
        EXPECT_EQ(answers->seen.front().status, std::nullopt);
    }

    for (platform::HttpsClient *client :
         std::initializer_list<platform::HttpsClient *>{&inProcess, &helped}) {
        const auto answers = Answers::make();
        client->get(requestFor(server.url()), Answers::recorder(answers));
        ASSERT_EQ(answers->seen.size(), 1u);
        EXPECT_EQ(answers->seen.front().status, std::nullopt);
    }
    EXPECT_EQ(server.requestCount(), 2);
}
