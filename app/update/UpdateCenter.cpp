#include "app/update/UpdateCenter.h"

#include "platform/Browser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

QString toString(const UpdateState &state)
{
    switch (state.kind()) {
    case UpdateState::Case::idle:
        return QStringLiteral("idle");
    case UpdateState::Case::checking:
        return QStringLiteral("checking");
    case UpdateState::Case::current:
        return QStringLiteral("current");
    case UpdateState::Case::failed:
        return QStringLiteral("failed");
    case UpdateState::Case::available:
        break;
    }
    return QStringLiteral("available(%1, %2)").arg(state.version(), state.url().toString());
}

std::optional<ReleaseNote> ReleaseNote::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue url = object.value(QLatin1String("url"));
    if (!version.isString() || !url.isString())
        return std::nullopt;
    return ReleaseNote{version.toString(), url.toString()};
}

UpdateCenter::UpdateCenter(UpdateLookup::Endpoint endpoint, platform::HttpsClient &https,
                           platform::Browser &browser, const platform::Desktop &desktop,
                           QObject *parent)
    : QObject(parent)
    , endpoint_(std::move(endpoint))
    , https_(https)
    , browser_(browser)
    , desktop_(desktop)
{
}

void UpdateCenter::setState(UpdateState state)
{
    if (state == state_)
        return;
    state_ = std::move(state);
    emit stateChanged();
}

void UpdateCenter::check(bool reportFailure)
{
    if (!offered() || state_.kind() == UpdateState::Case::checking)
        return;
    UpdateState earlier = state_;
    setState(UpdateState::checking());
    // The fetch is not cancelled when its askers go away; its result lands whenever it
    // comes, as long as the center itself still exists.
    auto land = [center = QPointer<UpdateCenter>(this), reportFailure,
                 earlier = std::move(earlier)](UpdateState result) {
        if (!center)
            return;
        if (result.kind() == UpdateState::Case::failed && !reportFailure)
            center->setState(earlier);
        else
            center->setState(std::move(result));
    };
    UpdateLookup::fetch(https_, desktop_, endpoint_, std::move(land));
}

void UpdateCenter::openDownload() const
{
    if (state_.kind() == UpdateState::Case::available)
        browser_.open(state_.url());
}
