#pragma once

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// One GET over HTTPS.
struct HttpsRequest {
    QUrl url;
    // Given up when the whole answer has not come within this long, also while it
    // still trickles in.
    std::chrono::milliseconds timeout{8000};
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // A longer body fails the request as soon as it is seen, without reading the rest.
    qint64 maxBodyBytes = 64 * 1024;
};

// What came back. No status means no complete answer: the server could not be reached
// or not be trusted, a redirect was refused, the time-out passed, the body was too long.
struct HttpsResponse {
    std::optional<int> status;
    QByteArray body;
};

// Fetches small documents over HTTPS: never from a local cache, redirects followed but
// never from https to plain http, the server's certificate always verified.
class HttpsClient {
public:
    using Done = std::function<void(HttpsResponse)>;

    virtual ~HttpsClient() = default;
    // Starts the request and returns; done runs exactly once, on a later turn of the main
    // loop, whatever happens to the request. Requests the client ends unanswered (it goes,
    // or the application quits) are answered with no status then; once the application
    // has quit, done runs at once. A URL that is not https fails without a request.
    virtual void get(const HttpsRequest &request, Done done) = 0;
};

} // namespace platform
