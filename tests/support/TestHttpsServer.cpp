#include "support/TestHttpsServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Ends the test program here, where the missing path can be named, instead of letting a
    // handshake fail later for no visible reason.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("test data missing: %s", qPrintable(path));
    return file.readAll();
}

// Statuses not listed get a placeholder, as in "HTTP/1.1 503 Status"; clients go by the number.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

TestHttpsServer::TestHttpsServer(Identity identity, QObject *parent)
    : QObject(parent)
    , identity_(identity)
{
    if (identity == Identity::plainHttp) {
        server_ = std::make_unique<QTcpServer>();
        // Without TLS there is no handshake to wait for, so a new connection can be read at once.
        connect(server_.get(), &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_->nextPendingConnection())
                accept(socket);
        });
    } else {
        const QString name =
            identity == Identity::trusted ? QStringLiteral("server") : QStringLiteral("untrusted");
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(readFile(dataPath(name + QStringLiteral(".pem")))));
        // The key files must hold elliptic-curve keys in PEM form; another kind would load as a
        // null key.
        tls.setPrivateKey(
            QSslKey(readFile(dataPath(name + QStringLiteral(".key"))), QSsl::Ec, QSsl::Pem));
        // Clients are not asked for a certificate of their own.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(tls);
        // Sockets become pending only once their handshake succeeded.
        connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = server_->nextPendingConnection())
                accept(socket);
        });
        // Must be set before listen(), because the lambda above reaches the server through this
        // member, not through the local pointer.
        server_ = std::move(server);
    }
    // Port 0 lets the system choose a free port, so tests running side by side do not collide;
    // port() tells which one it was.
    server_->listen(QHostAddress::LocalHost, 0);
}

// Defined here because the header only forward-declares QTcpServer, and the unique_ptr needs the
// complete type to delete it.
TestHttpsServer::~TestHttpsServer() = default;

bool TestHttpsServer::isListening() const
{
    return server_->isListening();
}

quint16 TestHttpsServer::port() const
{
    return server_->serverPort();
}

QUrl TestHttpsServer::url(const QString &path) const
{
    const QString scheme =
        identity_ == Identity::plainHttp ? QStringLiteral("http") : QStringLiteral("https");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port()).arg(path));
}

void TestHttpsServer::serve(const QByteArray &path, Response response)
{
    // Replaces an earlier response for the path. The key is compared with the whole request
    // target, so "/a?x=1" does not find "/a".
    responses_[path] = std::move(response);
}

void TestHttpsServer::serveBody(const QByteArray &path, const QByteArray &body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    serve(path, std::move(response));
}

QSslCertificate TestHttpsServer::authority()
{
    return QSslCertificate(readFile(dataPath(QStringLiteral("test-ca.pem"))));
}

QString TestHttpsServer::dataPath(const QString &name)
{
    // From the build, not beside __FILE__: a reproducible build (-ffile-prefix-map, as
    // Debian's package builds use) makes that name relative to a folder it does not run in.
    return QDir(QStringLiteral(NUVEL_TEST_DATA_DIR)).filePath(name);
}

void TestHttpsServer::accept(QTcpSocket *socket)
{
    // The server object owns its sockets, so a silent one stays open until the test ends.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    // Bytes that arrived before the connection above was made have already had their readyRead, so
    // they are picked up here.
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
}

void TestHttpsServer::readFrom(QTcpSocket *socket)
{
    // One request per connection: every answer closes it (or leaves it silent).
    if (socket->property("answered").toBool())
        return;
    // A head can come in pieces: "GET /a HT" has no blank line yet, so it is stored and put in
    // front of what the next readyRead brings.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("head", head);
        return;
    }
    // Set before answering, so that later bytes on this connection are ignored. A request's body
    // is not recorded.
    socket->setProperty("answered", true);
    const QList<QByteArray> lines = head.left(end).split('\n');
    Request request;
    // Splitting at '\n' leaves a '\r' that trimmed() removes: "GET /a HTTP/1.1" gives "GET" and
    // "/a". value() yields an empty string where a part is absent.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] =
                lines[i].mid(colon + 1).trimmed();
    }
    // Recorded before the answer, so requests left hanging are counted too.
    requests_.push_back(request);
    answer(socket, request.path);
}

void TestHttpsServer::answer(QTcpSocket *socket, const QByteArray &path)
{
    const auto found = responses_.find(path);
    Response response;
    if (found != responses_.end())
        response = found->second;
    else
        response.status = 404;
    if (response.hang)
        return;

    QByteArray message =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    if (!response.omitLength)
        message += "Content-Length: " +
                   QByteArray::number(response.declaredLength.value_or(response.body.size())) +
                   "\r\n";
    message += "Content-Type: application/json\r\nConnection: close\r\n";
    // These are added to the fixed headers above and do not replace them.
    for (const auto &[name, value] : response.headers)
        message += name + ": " + value + "\r\n";
    message += "\r\n";
    if (response.status != 204)
        message += response.body;
    socket->write(message);
    if (response.trickleEvery) {
        // The timer is the socket's child, so the blanks stop when the socket is destroyed.
        // Returning here skips the disconnect below.
        auto *trickle = new QTimer(socket);
        connect(trickle, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        trickle->start(*response.trickleEvery);
        return;
    }
    // disconnectFromHost() sends what is still buffered before it closes, so the body is not cut
    // off.
    if (!response.stallAfterBody)
        socket->disconnectFromHost();
}
