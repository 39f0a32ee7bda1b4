#pragma once

#include "platform/HttpsClient.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>

namespace platform {

// HttpsClient that makes each request in a short-lived helper process (see HttpsHelper.h)
// and reads the answer from it, so the resident program never loads the network stack.
// The helper keeps the rules (https only, no redirect to plain http, the deadline, the
// size limit); this side keeps them again: it starts no helper for a plain address, ends
// one that overruns the deadline by more than its start-up allowance, and stops reading
// at the size limit.
//
// Every request is answered exactly once: when the helper cannot start, crashes, writes
// nothing usable or is ended, the answer is "no answer". Requests still running when the
// application quits or the client is destroyed are answered then, at once, and so is a
// request made after the application has quit.
class ProcessHttpsClient final : public HttpsClient {
public:
    // The program to start and its arguments; with none, every request fails unasked.
    struct Helper {
        QString program;
        QStringList arguments;
    };
    // The helper Nuvel ships (HttpsHelper.h); none when it cannot be found.
    static Helper shipped();

    // extraAuthorities: PEM certificates the helper trusts besides the system's.
    explicit ProcessHttpsClient(Helper helper, QByteArray extraAuthorities = {},
                                std::chrono::milliseconds startAllowance = defaultStartAllowance);
    ~ProcessHttpsClient() override;

    void get(const HttpsRequest &request, Done done) override;

    // How long past the request's deadline a helper may take, for starting up on a busy
    // machine, before it is ended.
    static constexpr std::chrono::milliseconds defaultStartAllowance{5000};

private:
    void endAll();

    Helper helper_;
    QByteArray extraAuthorities_;
    std::chrono::milliseconds startAllowance_;
    // Parent of the requests in flight.
    std::unique_ptr<QObject> running_;
    bool quit_ = false;
};

} // namespace platform
