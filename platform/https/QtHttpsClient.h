#pragma once

#include "platform/HttpsClient.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <memory>

namespace platform {

// HttpsClient on QNetworkAccessManager. The manager keeps connections open and reuses
// them with the TLS settings they were made with, so it gets one configuration, used by
// every request, for its whole life.
class QtHttpsClient final : public HttpsClient {
public:
    // Trusts the system's certificate authorities, and extraAuthorities besides (tests
    // give their own authority here).
    explicit QtHttpsClient(const QList<QSslCertificate> &extraAuthorities = {});

    void get(const HttpsRequest &request, Done done) override;

private:
    // Owned here, but let go when the application quits: services are held until the
    // process ends, and a manager must be gone before the application object is.
    std::unique_ptr<QNetworkAccessManager> manager_;
    QSslConfiguration tls_;
};

} // namespace platform
