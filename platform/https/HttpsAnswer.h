#pragma once

#include "platform/HttpsClient.h"

#include <QObject>
#include <utility>

namespace platform {

// The answer owed to one request, given exactly once: by give(), or else as "no answer"
// when the object goes with whatever it belongs to (the request was ended unanswered).
class HttpsAnswer final : public QObject {
public:
    HttpsAnswer(HttpsClient::Done done, QObject *parent)
        : QObject(parent)
        , done_(std::move(done))
    {
    }
    ~HttpsAnswer() override { give({}); }

    // Later calls do nothing.
    void give(HttpsResponse response)
    {
        if (auto done = std::exchange(done_, nullptr))
            done(std::move(response));
    }
    bool given() const { return !done_; }

private:
    HttpsClient::Done done_;
};

} // namespace platform
