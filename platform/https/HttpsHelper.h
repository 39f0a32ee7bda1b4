#pragma once

#include "platform/HttpsClient.h"

#include <QByteArray>
#include <optional>

namespace platform::httpsHelper {

// A GET made in a short-lived helper process, so that the network and TLS libraries,
// their threads and their memory are never part of the resident program: the helper is
// a small program of Nuvel's own (HttpsHelperMain.cpp) that links them and nothing of
// the desktop. It reads one request on its standard input, makes it with QtHttpsClient
// under the same rules, writes the answer on its standard output and exits.
inline constexpr char programName[] = "nuvel-https-get";

// What the helper is asked: the request, and authorities to trust besides the system's
// (PEM certificates, one after the other).
struct Order {
    HttpsRequest request;
    QByteArray extraAuthorities;
};

QByteArray encode(const Order &order);
std::optional<Order> decodeOrder(const QByteArray &bytes);
QByteArray encode(const HttpsResponse &response);
// None unless the bytes are exactly one whole answer.
std::optional<HttpsResponse> decodeResponse(const QByteArray &bytes);

} // namespace platform::httpsHelper
