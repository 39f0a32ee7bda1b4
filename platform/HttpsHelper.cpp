#include "platform/HttpsHelper.h"

#include "platform/QtHttpsClient.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>

namespace platform::httpsHelper {

namespace {

// An order is a few hundred bytes and some certificates; anything longer is not one.
constexpr qint64 maxOrderBytes = 1024 * 1024;

enum Exit { answered = 0, noOrder = 2, notWritten = 3 };

bool &marked()
{
    static bool ownHelper = false;
    return ownHelper;
}

std::optional<Order> readOrder()
{
    QFile input;
    if (!input.open(0, QIODevice::ReadOnly))
        return std::nullopt;
    return decodeOrder(input.read(maxOrderBytes));
}

bool writeAnswer(const HttpsResponse &response)
{
    QFile output;
    const QByteArray bytes = encode(response);
    return output.open(1, QIODevice::WriteOnly) && output.write(bytes) == bytes.size() &&
           output.flush();
}

} // namespace

bool canBeOwnHelper()
{
    return marked();
}

std::optional<int> runIfAsked(int argc, char *argv[])
{
    marked() = true;
    if (argc != 2 || std::strcmp(argv[1], argument) != 0)
        return std::nullopt;
    QCoreApplication application(argc, argv);
    // The order comes whole before anything else happens: the resident program writes it
    // and closes the pipe at once.
    const std::optional<Order> order = readOrder();
    if (!order)
        return noOrder;
    QtHttpsClient client(order->extraAuthorities);
    client.get(order->request, [](HttpsResponse response) {
        QCoreApplication::exit(writeAnswer(response) ? answered : notWritten);
    });
    return QCoreApplication::exec();
}

} // namespace platform::httpsHelper
