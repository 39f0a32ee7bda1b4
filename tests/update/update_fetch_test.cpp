#include "app/update/UpdateCenter.h"
#include "platform/https/ProcessHttpsClient.h"
#include "support/HttpsHelperProgram.h"
#include "support/TestHttpsServer.h"
#include "support/TestPlatform.h"
#include "support/UpdateStatePrinter.h"

#include <QTest>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using Response = TestHttpsServer::Response;

namespace {

const QByteArray feedPath = "/nuvel/version.json";
const QUrl download(QStringLiteral("https://nuvel.org/download"));

QByteArray feed(const QByteArray &version, const QByteArray &url = download.toEncoded())
{
    return R"({"version": ")" + version + R"(", "url": ")" + url + R"("})";
}

Response body(const QByteArray &text, int status = 200)
{
    Response response;
    response.status = status;
    response.body = text;
    return response;
}

// A valid feed document padded with blanks to exactly `size` bytes.
QByteArray paddedFeed(qsizetype size)
{
    QByteArray text = feed("1.3");
    text.insert(1, QByteArray(size - text.size(), ' '));
    return text;
}

} // namespace

// The real network client, trusting the test authority, asks a real HTTPS server on
// 127.0.0.1 in place of the build's feed. The running version is 0.1.0.
class UpdateFetchTest : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        ASSERT_TRUE(server_.isListening());
        pointAt(server_.url());
    }

    void pointAt(const QUrl &feed, std::chrono::milliseconds timeout = 8s)
    {
        endpoint_ = UpdateLookup::Endpoint{feed, timeout};
    }

    // Runs one fetch to its end; none when it has not ended within `limit`.
    std::optional<UpdateState> fetch(std::chrono::milliseconds limit = 20s)
    {
        // Shared, since a fetch that outlives the limit still answers later.
        auto result = std::make_shared<std::optional<UpdateState>>();
        UpdateLookup::fetch(https_, desktop_, endpoint_,
                            [result](UpdateState state) { *result = std::move(state); });
        static_cast<void>(QTest::qWaitFor([&] { return result->has_value(); }, int(limit.count())));
        return *result;
    }

    // Lets the loop run until the center leaves checking.
    static void settle(const UpdateCenter &center)
    {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return center.state() != UpdateState::checking(); }, 20'000));
    }

    TestHttpsServer server_;
    platform::ProcessHttpsClient https_{nuvelHttpsHelper(), TestHttpsServer::authority().toPem()};
    UpdateLookup::Endpoint endpoint_;
};

TEST_F(UpdateFetchTest, AnswersOfTheFeed)
{
    const UpdateState failed = UpdateState::failed();
    const struct {
        const char *name;
        Response response;
        UpdateState expected;
    } cases[] = {
        {"newer", body(feed("1.3")), UpdateState::available(QStringLiteral("1.3"), download)},
        {"newer, written its own way", body(feed("2.0-beta")),
         UpdateState::available(QStringLiteral("2.0-beta"), download)},
        {"same version", body(feed("0.1.0")), UpdateState::current()},
        {"older version", body(feed("0.0.9")), UpdateState::current()},
        {"404", body(feed("1.3"), 404), failed},
        {"500", body(feed("1.3"), 500), failed},
        {"204", body({}, 204), failed},
        {"not JSON", body("version 1.3"), failed},
        {"not an object", body(R"(["1.3", "https://nuvel.org/download"])"), failed},
        {"null document", body("null"), failed},
        {"missing url", body(R"({"version": "1.3"})"), failed},
        {"missing version", body(R"({"url": "https://nuvel.org/download"})"), failed},
        {"number for version", body(R"({"version": 1.3, "url": "https://nuvel.org/download"})"),
         failed},
        {"null version", body(R"({"version": null, "url": "https://nuvel.org/download"})"), failed},
        {"empty url, same version", body(feed("0.1.0", "")), failed},
        {"url without a host", body(feed("1.3", "https:///download")), failed},
        {"relative url", body(feed("1.3", "/download")), failed},
        {"file url", body(feed("1.3", "file:///usr/bin/xterm")), failed},
        {"javascript url", body(feed("1.3", "javascript:alert(1)")), failed},
        {"smb url", body(feed("1.3", "smb://nuvel.org/share")), failed},
        {"custom scheme url", body(feed("1.3", "nuvel-helper://run?x=1")), failed},
        {"plain http url is still a web address", body(feed("1.3", "http://nuvel.org/get")),
         UpdateState::available(QStringLiteral("1.3"),
                                QUrl(QStringLiteral("http://nuvel.org/get")))},
        {"extra keys ignored", body(R"({"version": "1.3", "url": "https://nuvel.org/download",
                                        "notes": [1, 2]})"),
         UpdateState::available(QStringLiteral("1.3"), download)},
        {"body of exactly 64 KiB", body(paddedFeed(64 * 1024)),
         UpdateState::available(QStringLiteral("1.3"), download)},
        {"body one byte longer", body(paddedFeed(64 * 1024 + 1)), failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server_.serve(feedPath, c.response);
        EXPECT_EQ(fetch(), c.expected);
    }
    EXPECT_EQ(server_.requestCount(), int(std::size(cases)));
}

TEST_F(UpdateFetchTest, AsksWithOneGetThatNamesOnlyTheProduct)
{
    server_.serve(feedPath, body(feed("1.3")));
    ASSERT_EQ(fetch(), UpdateState::available(QStringLiteral("1.3"), download));
    ASSERT_EQ(server_.requestCount(), 1);
    const TestHttpsServer::Request &request = server_.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, feedPath);
    EXPECT_EQ(request.headers.at("user-agent"), "Nuvel");
    // Asked of the server every time, past any cache on the way.
    EXPECT_EQ(request.headers.at("cache-control"), "no-cache");
}

// A long body fails as soon as it shows, although the server never finishes sending it
// and the time-out is far away.
TEST_F(UpdateFetchTest, OverlongBodyFailsWithoutWaitingForTheRest)
{
    pointAt(server_.url(), 60s);
    Response declared = body(QByteArray(70 * 1024, ' '));
    declared.declaredLength = 10 * 1024 * 1024;
    declared.stallAfterBody = true;
    Response undeclared = body(QByteArray(70 * 1024, ' '));
    undeclared.omitLength = true;
    undeclared.stallAfterBody = true;
    for (const Response &response : {declared, undeclared}) {
        server_.serve(feedPath, response);
        EXPECT_EQ(fetch(15s), UpdateState::failed()) << response.omitLength;
    }
}

TEST_F(UpdateFetchTest, SilentServerFailsAfterTheTimeout)
{
    pointAt(server_.url(), 300ms);
    Response silent;
    silent.hang = true;
    server_.serve(feedPath, silent);
    EXPECT_EQ(fetch(), UpdateState::failed());
    EXPECT_EQ(server_.requestCount(), 1);
}

TEST_F(UpdateFetchTest, RedirectsAreFollowedOnlyOverHttps)
{
    TestHttpsServer plain(TestHttpsServer::Identity::plainHttp);
    ASSERT_TRUE(plain.isListening());
    plain.serve(feedPath, body(feed("1.3")));
    server_.serve("/moved", body(feed("1.4")));

    Response toHttps = body({}, 301);
    toHttps.headers = {{"Location", server_.url(QStringLiteral("/moved")).toEncoded()}};
    server_.serve(feedPath, toHttps);
    EXPECT_EQ(fetch(), UpdateState::available(QStringLiteral("1.4"), download));
    EXPECT_EQ(server_.requestCount(), 2);

    Response toHttp = body({}, 302);
    toHttp.headers = {{"Location", plain.url().toEncoded()}};
    server_.serve(feedPath, toHttp);
    EXPECT_EQ(fetch(), UpdateState::failed());
    EXPECT_EQ(plain.requestCount(), 0);

    // Nor is a plain http feed asked at all.
    pointAt(plain.url());
    EXPECT_EQ(fetch(), UpdateState::failed());
    EXPECT_EQ(plain.requestCount(), 0);
}

TEST_F(UpdateFetchTest, UntrustedServerIsNeverAsked)
{
    TestHttpsServer stranger(TestHttpsServer::Identity::untrusted);
    ASSERT_TRUE(stranger.isListening());
    stranger.serve(feedPath, body(feed("1.3")));
    pointAt(stranger.url());
    EXPECT_EQ(fetch(), UpdateState::failed());
    EXPECT_EQ(stranger.requestCount(), 0);
}

TEST_F(UpdateFetchTest, FailedCheckIsShownOnlyWhenReported)
{
    const UpdateState newer = UpdateState::available(QStringLiteral("1.3"), download);
    server_.serve(feedPath, body(feed("1.3"), 500));
    for (const UpdateState &earlier : {UpdateState::idle(), UpdateState::current(), newer}) {
        SCOPED_TRACE(toString(earlier).toStdString());
        UpdateCenter center(endpoint_, https_, browser_, desktop_);
        center.setState(earlier);
        center.check(false);
        EXPECT_EQ(center.state(), UpdateState::checking());
        settle(center);
        EXPECT_EQ(center.state(), earlier);

        center.check(true);
        settle(center);
        EXPECT_EQ(center.state(), UpdateState::failed());
    }
}

TEST_F(UpdateFetchTest, CheckWhileCheckingStartsNothing)
{
    pointAt(server_.url(), 1s);
    Response silent;
    silent.hang = true;
    server_.serve(feedPath, silent);
    UpdateCenter center(endpoint_, https_, browser_, desktop_);
    center.check(true);
    center.check(true);
    // Also once the first request has reached the server.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_.requestCount() > 0; }, 10'000));
    center.check(false);
    EXPECT_EQ(center.state(), UpdateState::checking());
    settle(center);
    EXPECT_EQ(center.state(), UpdateState::failed());
    EXPECT_EQ(server_.requestCount(), 1);
}

TEST_F(UpdateFetchTest, SameNewerVersionPassesThroughChecking)
{
    server_.serve(feedPath, body(feed("1.3")));
    UpdateCenter center(endpoint_, https_, browser_, desktop_);
    std::vector<UpdateState> seen;
    QObject::connect(&center, &UpdateCenter::stateChanged, [&] { seen.push_back(center.state()); });
    const UpdateState newer = UpdateState::available(QStringLiteral("1.3"), download);
    for (int round = 0; round < 2; ++round) {
        center.check(false);
        settle(center);
    }
    EXPECT_EQ(seen, (std::vector{UpdateState::checking(), newer, UpdateState::checking(), newer}));
}
