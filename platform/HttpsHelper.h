#pragma once

#include "platform/HttpsClient.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <optional>

namespace platform::httpsHelper {

// A GET made in a short-lived process of Nuvel's own, so that the network and TLS
// libraries, their threads and their memory are never part of the resident program: the
// helper is `nuvel` started with this argument alone. It reads one request on its
// standard input, makes it with QtHttpsClient under the same rules, writes the answer on
// its standard output and exits.
inline constexpr char argument[] = "--https-get-helper";

// What the helper is asked: the request, and authorities to trust besides the system's.
struct Order {
    HttpsRequest request;
    QList<QSslCertificate> extraAuthorities;
};

QByteArray encode(const Order &order);
std::optional<Order> decodeOrder(const QByteArray &bytes);
QByteArray encode(const HttpsResponse &response);
// None unless the bytes are exactly one whole answer.
std::optional<HttpsResponse> decodeResponse(const QByteArray &bytes);

// Called first in the program's main: when started as the helper, makes the order read
// on standard input and gives the exit status; otherwise none, and the program is marked
// as one that can be its own helper.
std::optional<int> runIfAsked(int argc, char *argv[]);
// Whether runIfAsked marked this program: other programs (the tests) would start a copy
// of themselves that does not know the argument.
bool canBeOwnHelper();

} // namespace platform::httpsHelper
