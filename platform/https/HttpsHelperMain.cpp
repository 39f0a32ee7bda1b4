// The HTTPS helper (HttpsHelper.h): started by Nuvel for one request, with no window
// system and no tray.
#include "platform/https/HttpsHelper.h"
#include "platform/https/QtHttpsClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>

namespace {

using platform::HttpsResponse;
using platform::httpsHelper::Order;

// An order is a few hundred bytes and some certificates; anything longer is not one.
constexpr qint64 maxOrderBytes = 1024 * 1024;

enum Exit { answered = 0, noOrder = 2, notWritten = 3 };

std::optional<Order> readOrder()
{
    QFile input;
    if (!input.open(0, QIODevice::ReadOnly))
        return std::nullopt;
    return platform::httpsHelper::decodeOrder(input.read(maxOrderBytes));
}

bool writeAnswer(const HttpsResponse &response)
{
    QFile output;
    const QByteArray bytes = platform::httpsHelper::encode(response);
    return output.open(1, QIODevice::WriteOnly) && output.write(bytes) == bytes.size() &&
           output.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The order comes whole before anything else happens: the resident program writes it
    // and closes the pipe at once.
    const std::optional<Order> order = readOrder();
    if (!order)
        return noOrder;
    platform::QtHttpsClient client(QSslCertificate::fromData(order->extraAuthorities, QSsl::Pem));
    client.get(order->request, [](HttpsResponse response) {
        QCoreApplication::exit(writeAnswer(response) ? answered : notWritten);
    });
    return QCoreApplication::exec();
}
