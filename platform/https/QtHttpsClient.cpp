#include "platform/https/QtHttpsClient.h"

#include "platform/https/HttpsAnswer.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace platform {

namespace {

// Errors below this one are the transport's (connection, TLS, time-out, redirect,
// proxy). From it on, Qt names the unsuccessful HTTP status the server answered with.
constexpr int firstStatusError = QNetworkReply::ContentAccessDenied;

bool answered(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    const bool success = status.toInt() / 100 == 2;
    return reply.error() == QNetworkReply::NoError ||
           (!success && reply.error() >= firstStatusError);
}

// The body read so far, and whether the request was given up for its size.
struct Transfer {
    QByteArray body;
    bool tooLong = false;
};

} // namespace

QtHttpsClient::QtHttpsClient(const QList<QSslCertificate> &extraAuthorities)
    : manager_(std::make_unique<QNetworkAccessManager>())
    , tls_(QSslConfiguration::defaultConfiguration())
{
    if (const auto *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, manager_.get(),
                         [this] { manager_.release()->deleteLater(); });
    tls_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraAuthorities.isEmpty()) {
        // Setting the list turns off Qt's loading of the system's roots on demand, so
        // they go in explicitly.
        tls_.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraAuthorities);
    }
}

void QtHttpsClient::get(const HttpsRequest &request, Done done)
{
    // The manager goes when the application quits; no loop is left to answer on later.
    if (!manager_) {
        done({});
        return;
    }
    if (request.url.scheme() != u"https") {
        auto *answer = new HttpsAnswer(std::move(done), manager_.get());
        QTimer::singleShot(0, answer, [answer] {
            answer->give({});
            answer->deleteLater();
        });
        return;
    }

    QNetworkRequest get(request.url);
    get.setSslConfiguration(tls_);
    get.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    get.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::NoLessSafeRedirectPolicy);
    get.setTransferTimeout(int(request.timeout.count()));
    for (const auto &[name, value] : request.headers)
        get.setRawHeader(name, value);

    QNetworkReply *reply = manager_->get(get);
    // The transfer time-out above only notices silence; a server that keeps sending a
    // byte now and then is stopped by this deadline for the whole exchange.
    QTimer::singleShot(request.timeout, reply, [reply] { reply->abort(); });
    const qint64 limit = request.maxBodyBytes;
    auto transfer = std::make_shared<Transfer>();
    // A reply that goes unfinished, with the manager, still answers.
    auto *answer = new HttpsAnswer(std::move(done), reply);

    // A declared length over the limit ends the request before any of the body is read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, limit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit) {
            transfer->tooLong = true;
            reply->abort();
        }
    });
    // Undeclared or understated lengths: read at most one byte past the limit.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, limit] {
        if (transfer->tooLong)
            return;
        transfer->body += reply->read(limit + 1 - transfer->body.size());
        if (transfer->body.size() > limit) {
            transfer->tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, transfer, limit, answer] {
        reply->deleteLater();
        // An aborted or timed-out reply is closed and has nothing left to read.
        if (!transfer->tooLong && reply->isOpen())
            transfer->body += reply->read(limit + 1 - transfer->body.size());
        if (transfer->tooLong || transfer->body.size() > limit || !answered(*reply)) {
            answer->give({});
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer->give({status, std::move(transfer->body)});
    });
}

} // namespace platform
