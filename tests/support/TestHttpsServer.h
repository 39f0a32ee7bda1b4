#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

// A small HTTP server on 127.0.0.1 for tests: it serves canned responses by path, counts
// the requests it reads and can stay silent. Over TLS it shows either a certificate the
// test authority signed or a self-signed one nobody trusts; it can also speak plain HTTP.
class TestHttpsServer : public QObject {
    Q_OBJECT
public:
    enum class Identity { trusted, untrusted, plainHttp };

    struct Response {
        int status = 200;
        QByteArray body;
        // Sent after the status line, e.g. {"Location", "https://..."}.
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        // Read the request, then say nothing and keep the connection open.
        bool hang = false;
        // Sent as Content-Length instead of the body's size; no header when `omitLength`.
        std::optional<qint64> declaredLength;
        bool omitLength = false;
        // After the body, keep the connection open and silent instead of closing it.
        bool stallAfterBody = false;
        // After the body, send one more blank this often, for ever.
        std::optional<std::chrono::milliseconds> trickleEvery;
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        std::map<QByteArray, QByteArray> headers;
    };

    explicit TestHttpsServer(Identity identity = Identity::trusted, QObject *parent = nullptr);
    ~TestHttpsServer() override;

    bool isListening() const;
    quint16 port() const;
    // https://127.0.0.1:PORT/path (http: for a plain server).
    QUrl url(const QString &path = QStringLiteral("/nuvel/version.json")) const;

    // Paths nobody set answer 404.
    void serve(const QByteArray &path, Response response);
    void serveBody(const QByteArray &path, const QByteArray &body, int status = 200);

    const std::vector<Request> &requests() const { return requests_; }
    int requestCount() const { return int(requests_.size()); }

    // The authority that signed the trusted certificate.
    static QSslCertificate authority();
    // Where the certificates and keys are kept.
    static QString dataPath(const QString &name);

private:
    void accept(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &path);

    Identity identity_;
    std::unique_ptr<QTcpServer> server_;
    std::map<QByteArray, Response> responses_;
    std::vector<Request> requests_;
};
