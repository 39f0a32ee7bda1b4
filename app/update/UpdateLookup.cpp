#include "app/update/UpdateCenter.h"
#include "platform/Browser.h"
#include "platform/BuildInfo.h"
#include "platform/Desktop.h"
#include "platform/HttpsClient.h"

namespace UpdateLookup {

const QUrl &feed()
{
    static const QUrl address(QStringLiteral("https://%1/nuvel/version.json")
                                  .arg(QString::fromUtf8(platform::build::updateHost)),
                              QUrl::StrictMode);
    return address;
}

Endpoint published()
{
    return Endpoint{feed(), timeout, platform::build::updateCheck};
}

void fetch(platform::HttpsClient &https, const platform::Desktop &desktop, const Endpoint &endpoint,
           std::function<void(UpdateState)> done)
{
    platform::HttpsRequest request;
    request.url = endpoint.feed;
    request.timeout = endpoint.timeout;
    // The product name alone: the feed learns nothing about the installed version.
    request.headers = {{"User-Agent", "Nuvel"}};
    request.maxBodyBytes = maxFeedBytes;
    https.get(request, [&desktop, done = std::move(done)](platform::HttpsResponse response) {
        // Read when the answer is in, so a version given by the desktop meanwhile counts.
        done(outcome(response.status, response.body, desktop.versionText()));
    });
}

UpdateState outcome(std::optional<int> status, const QByteArray &body,
                    const std::optional<QString> &runningVersion)
{
    if (status != 200)
        return UpdateState::failed();
    const std::optional<ReleaseNote> note = ReleaseNote::decode(body);
    if (!note)
        return UpdateState::failed();
    // The address goes to the desktop to open, so only a web address is taken: any
    // other scheme (file:, a custom handler) could make the desktop run something.
    const QUrl url(note->url, QUrl::StrictMode);
    if (!platform::isWebAddress(url))
        return UpdateState::failed();
    // The version is shown on the About page and in the tray window: a text that is not
    // a version is a broken or hostile feed.
    if (!looksLikeVersion(note->version))
        return UpdateState::failed();
    const QString running = runningVersion.value_or(QStringLiteral("0"));
    if (isNewer(note->version, running))
        return UpdateState::available(note->version, url);
    return UpdateState::current();
}

} // namespace UpdateLookup
