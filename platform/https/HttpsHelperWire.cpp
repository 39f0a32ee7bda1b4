#include "platform/https/HttpsHelper.h"

#include <QDataStream>
#include <QIODevice>

namespace platform::httpsHelper {

namespace {

// Both ends are the same build, so the format only has to catch a truncated or foreign
// stream: a tag first, and nothing may be left over.
constexpr quint32 orderTag = 0x4e56'4731;  // "NVG1"
constexpr quint32 answerTag = 0x4e56'4131; // "NVA1"

QDataStream &versioned(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_6_4);
    return stream;
}

bool wholeAndGood(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok && stream.atEnd();
}

} // namespace

QByteArray encode(const Order &order)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    versioned(out) << orderTag << order.request.url.toEncoded()
                   << qint64(order.request.timeout.count()) << order.request.maxBodyBytes
                   << quint32(order.request.headers.size());
    for (const auto &[name, value] : order.request.headers)
        out << name << value;
    out << order.extraAuthorities;
    return bytes;
}

std::optional<Order> decodeOrder(const QByteArray &bytes)
{
    QDataStream in(bytes);
    quint32 tag = 0;
    QByteArray url;
    qint64 timeoutMs = 0;
    Order order;
    quint32 headerCount = 0;
    versioned(in) >> tag >> url >> timeoutMs >> order.request.maxBodyBytes >> headerCount;
    if (in.status() != QDataStream::Ok || tag != orderTag || headerCount > 64)
        return std::nullopt;
    for (quint32 i = 0; i < headerCount; ++i) {
        QByteArray name, value;
        in >> name >> value;
        order.request.headers.emplace_back(std::move(name), std::move(value));
    }
    in >> order.extraAuthorities;
    if (!wholeAndGood(in))
        return std::nullopt;
    order.request.url = QUrl::fromEncoded(url, QUrl::StrictMode);
    order.request.timeout = std::chrono::milliseconds(timeoutMs);
    return order;
}

QByteArray encode(const HttpsResponse &response)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    versioned(out) << answerTag << qint32(response.status.value_or(-1)) << response.body;
    return bytes;
}

std::optional<HttpsResponse> decodeResponse(const QByteArray &bytes)
{
    QDataStream in(bytes);
    quint32 tag = 0;
    qint32 status = -1;
    HttpsResponse response;
    versioned(in) >> tag >> status >> response.body;
    if (!wholeAndGood(in) || tag != answerTag || status < -1)
        return std::nullopt;
    if (status >= 0)
        response.status = status;
    else if (!response.body.isEmpty())
        return std::nullopt;
    return response;
}

} // namespace platform::httpsHelper
